#include "figures/session_money.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "store/file_stamp.hpp"

namespace varnio {

namespace {

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Distinct texts, numbered in the order they are first met.
class Slots {
 public:
  uint32_t of(std::string_view text) {
    auto found = index_.find(text);
    if (found != index_.end()) return found->second;
    const auto slot = static_cast<uint32_t>(texts_.size());
    texts_.emplace_back(text);
    index_.emplace(texts_.back(), slot);
    return slot;
  }
  const std::string& text(uint32_t slot) const { return texts_[slot]; }
  size_t size() const { return texts_.size(); }
  // Each slot's place among the texts in the engine's order for text (byte
  // by byte, a shorter text before a longer one it begins), as
  // std::string's own comparison has it.
  std::vector<uint32_t> ranks() const {
    std::vector<uint32_t> order(texts_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return texts_[a] < texts_[b]; });
    std::vector<uint32_t> rank(texts_.size());
    for (uint32_t place = 0; place < order.size(); ++place) rank[order[place]] = place;
    return rank;
  }

 private:
  std::vector<std::string> texts_;
  std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>> index_;
};

// The live sessions, read once in id order (the table's own order).
struct ScannedSessions {
  struct Row {
    uint32_t date;    // slot in `dates`
    uint32_t wallet;  // 0: none; else 1 + slot in `wallets`
    bool has_profit, has_expenses;
    double profit, expenses;
  };
  Slots dates, wallets;
  std::vector<Row> rows;

  std::optional<std::string> wallet_text(uint32_t wallet) const {
    if (wallet == 0) return std::nullopt;
    return wallets.text(wallet - 1);
  }
  // Each wallet value's place in the grouping's order: none first.
  std::vector<uint32_t> wallet_ranks() const {
    std::vector<uint32_t> rank{0};
    for (uint32_t text_rank : wallets.ranks()) rank.push_back(text_rank + 1);
    return rank;
  }
};

bool is_number_or_null(int type) { return type == SQLITE_INTEGER || type == SQLITE_FLOAT || type == SQLITE_NULL; }

// Nothing when a value is of another form than the plain ones (see the header).
std::optional<ScannedSessions> scan(Connection& conn) {
  // NOT INDEXED: the index on `deleted` would look every row up again.
  Statement read =
      conn.prepare("SELECT date, wallet, cash_out - buy_in, expenses FROM sessions NOT INDEXED WHERE deleted=0");
  ScannedSessions scanned;
  while (read.step()) {
    const int wallet_type = read.column_type(1);
    if (read.column_type(0) != SQLITE_TEXT || (wallet_type != SQLITE_TEXT && wallet_type != SQLITE_NULL) ||
        !is_number_or_null(read.column_type(2)) || !is_number_or_null(read.column_type(3)))
      return std::nullopt;
    ScannedSessions::Row row;
    row.date = scanned.dates.of(read.text_view(0));
    row.wallet = wallet_type == SQLITE_NULL ? 0 : 1 + scanned.wallets.of(read.text_view(1));
    row.has_profit = !read.is_null(2);
    row.profit = read.real(2);
    row.has_expenses = !read.is_null(3);
    row.expenses = read.real(3);
    scanned.rows.push_back(row);
  }
  return scanned;
}

// The rows' positions in (date, id) order: a counting sort by the date's
// rank, which keeps the id order within a day.
std::vector<uint32_t> in_date_order(const ScannedSessions& scanned) {
  const std::vector<uint32_t> rank = scanned.dates.ranks();
  std::vector<uint32_t> next(rank.size() + 1, 0);
  for (const auto& row : scanned.rows) ++next[rank[row.date] + 1];
  std::partial_sum(next.begin(), next.end(), next.begin());
  std::vector<uint32_t> order(scanned.rows.size());
  for (uint32_t i = 0; i < scanned.rows.size(); ++i) order[next[rank[scanned.rows[i].date]]++] = i;
  return order;
}

struct Totals {
  double profit = 0, expenses = 0;
  void add(const ScannedSessions::Row& row) {
    if (row.has_profit) profit += row.profit;
    if (row.has_expenses) expenses += row.expenses;
  }
};

// By wallet from the statement, or from the rows read once; only rows dated
// on or before `as_of` when given (the text order of the engine's `<=`).
std::vector<WalletMoney> wallet_money(Connection& conn, const std::optional<std::string>& as_of,
                                      const std::optional<ScannedSessions>& scanned) {
  std::vector<WalletMoney> money;
  if (!scanned) {
    Statement grouped = conn.prepare(
        "SELECT wallet, TOTAL(cash_out - buy_in), TOTAL(expenses) FROM sessions WHERE deleted=0" +
        std::string(as_of ? " AND date<=?" : "") + " GROUP BY wallet");
    if (as_of) grouped.bind(1, *as_of);
    while (grouped.step()) money.push_back({grouped.opt_text(0), grouped.real(1), grouped.real(2)});
    return money;
  }
  std::vector<bool> counted(scanned->dates.size(), true);
  if (as_of)
    for (uint32_t date = 0; date < counted.size(); ++date) counted[date] = scanned->dates.text(date) <= *as_of;
  std::vector<Totals> totals(scanned->wallets.size() + 1);
  std::vector<bool> met(totals.size(), false);
  for (uint32_t i : in_date_order(*scanned)) {
    const auto& row = scanned->rows[i];
    if (!counted[row.date]) continue;
    totals[row.wallet].add(row);
    met[row.wallet] = true;
  }
  std::vector<uint32_t> wallets(totals.size());
  std::iota(wallets.begin(), wallets.end(), 0u);
  const std::vector<uint32_t> rank = scanned->wallet_ranks();
  std::sort(wallets.begin(), wallets.end(), [&](uint32_t a, uint32_t b) { return rank[a] < rank[b]; });
  for (uint32_t wallet : wallets)
    if (met[wallet]) money.push_back({scanned->wallet_text(wallet), totals[wallet].profit, totals[wallet].expenses});
  return money;
}

std::vector<DayMoney> day_money(Connection& conn, bool by_wallet, const std::optional<ScannedSessions>& scanned) {
  std::vector<DayMoney> money;
  if (!scanned) {
    Statement grouped = conn.prepare(std::string("SELECT date, ") + (by_wallet ? "wallet" : "NULL") +
                                     ", TOTAL(cash_out - buy_in) - TOTAL(expenses) FROM sessions WHERE deleted=0 "
                                     "GROUP BY date" +
                                     (by_wallet ? ", wallet" : ""));
    while (grouped.step()) money.push_back({grouped.text(0), grouped.opt_text(1), grouped.real(2)});
    return money;
  }
  // One group per day, or per day and wallet value, summed in id order.
  struct Group {
    uint32_t date, wallet;
    Totals totals;
  };
  std::vector<Group> groups;
  std::unordered_map<uint64_t, size_t> group_of;
  for (const auto& row : scanned->rows) {
    const uint32_t wallet = by_wallet ? row.wallet : 0;
    auto [at, added] = group_of.try_emplace((uint64_t{row.date} << 32) | wallet, groups.size());
    if (added) groups.push_back({row.date, wallet, {}});
    groups[at->second].totals.add(row);
  }
  const std::vector<uint32_t> date_rank = scanned->dates.ranks(), wallet_rank = scanned->wallet_ranks();
  std::sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
    if (a.date != b.date) return date_rank[a.date] < date_rank[b.date];
    return wallet_rank[a.wallet] < wallet_rank[b.wallet];
  });
  for (const Group& group : groups)
    money.push_back({scanned->dates.text(group.date), scanned->wallet_text(group.wallet),
                     group.totals.profit - group.totals.expenses});
  return money;
}

// ---- Answers kept between reads ----
// Opening the Bankroll view asks for the sessions by wallet and by day, and
// asks again each time it opens; at 100,000 sessions each pass over the table
// costs more than all the rest of the view. The answers are kept for the
// last committed state of the last file read (store/file_stamp.hpp): any
// commit to the file, by this program or another, makes a new state, whose
// first question reads the table once for all the answers of that state (the
// balances as of a day filter the same rows). What a connection sees inside
// its own open transaction is never kept.
using Scan = std::shared_ptr<const std::optional<ScannedSessions>>;
struct KeptAnswers {
  Scan scanned;
  std::map<std::optional<std::string>, std::optional<std::vector<WalletMoney>>> by_wallet;  // by the day asked for
  std::optional<std::vector<DayMoney>> by_day, by_day_and_wallet;
};

std::mutex kept_mutex;
std::optional<FileStamp> kept_state;  // whose answers `kept` holds
KeptAnswers kept;

// The answer in the slot `slot_of` picks for the log's committed state,
// worked out by `work` from the state's one scan when not kept yet. No lock is held while the
// engine reads: a stamp read before the scan can only be older than what the
// scan saw, so a commit in between makes the next question read again.
template <typename Answer, typename Slot, typename Work>
Answer kept_answer(Connection& conn, Slot&& slot_of, Work&& work) {
  const std::optional<FileStamp> state = committed_file_stamp(conn);
  if (!state) return work(scan(conn));
  Scan scanned;
  {
    std::lock_guard<std::mutex> lock(kept_mutex);
    if (kept_state != state) {
      kept = KeptAnswers{};
      kept_state = state;
    }
    if (std::optional<Answer>& slot = slot_of(kept)) return *slot;
    scanned = kept.scanned;
  }
  if (!scanned) scanned = std::make_shared<const std::optional<ScannedSessions>>(scan(conn));
  Answer answer = work(*scanned);
  std::lock_guard<std::mutex> lock(kept_mutex);
  if (kept_state == state) {
    kept.scanned = scanned;
    slot_of(kept) = answer;
  }
  return answer;
}

}  // namespace

std::vector<WalletMoney> session_money_by_wallet(Connection& conn, const std::optional<std::string>& as_of) {
  return kept_answer<std::vector<WalletMoney>>(
      conn, [&](KeptAnswers& k) -> auto& { return k.by_wallet[as_of]; },
      [&](const std::optional<ScannedSessions>& scanned) { return wallet_money(conn, as_of, scanned); });
}

std::vector<DayMoney> session_money_by_day(Connection& conn, bool by_wallet) {
  return kept_answer<std::vector<DayMoney>>(
      conn, [&](KeptAnswers& k) -> auto& { return by_wallet ? k.by_day_and_wallet : k.by_day; },
      [&](const std::optional<ScannedSessions>& scanned) { return day_money(conn, by_wallet, scanned); });
}

}  // namespace varnio
