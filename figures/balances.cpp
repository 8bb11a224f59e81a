#include "figures/balances.hpp"

#include <map>
#include <vector>

#include "base/clock.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"
#include "figures/too_large.hpp"
#include "figures/chart_series.hpp"
#include "figures/session_money.hpp"
#include "store/ledger.hpp"
#include "store/ledger_tables.hpp"
#include "store/settings.hpp"
#include "store/wallets.hpp"

namespace varnio {

namespace {

struct Sums {
  double deposits = 0, withdrawals = 0, transfers_in = 0, transfers_out = 0, bonuses = 0, adjustments = 0,
         sessions = 0, expenses = 0;
  double balance() const {
    return deposits - withdrawals + transfers_in - transfers_out + bonuses + adjustments + sessions - expenses;
  }
};

Json sums_object(const Sums& s) {
  return Json{{"balance", round_to(s.balance(), 2)},         {"deposits", round_to(s.deposits, 2)},
              {"withdrawals", round_to(s.withdrawals, 2)},   {"transfers_in", round_to(s.transfers_in, 2)},
              {"transfers_out", round_to(s.transfers_out, 2)}, {"bonuses", round_to(s.bonuses, 2)},
              {"adjustments", round_to(s.adjustments, 2)},   {"sessions", round_to(s.sessions, 2)},
              {"expenses", round_to(s.expenses, 2)}};
}

std::optional<std::string> read_as_of(const Json& as_of) {
  if (as_of.is_null() || as_of == "") return std::nullopt;
  if (!as_of.is_string() || !is_date_form(as_of.get_ref<const std::string&>()))
    throw ValidationError("The date must be a real calendar date written as YYYY-MM-DD.");
  return as_of.get<std::string>();
}

// The live wallets by uuid, in get_wallets order.
struct WalletList {
  std::vector<Json> wallets;
  std::map<std::string, size_t> position;
};
WalletList read_wallets(Connection& conn) {
  WalletList list;
  Json read = wallets_in(conn);
  for (Json& wallet : read["wallets"]) {
    list.position[wallet["uuid"].get<std::string>()] = list.wallets.size();
    list.wallets.push_back(std::move(wallet));
  }
  return list;
}

// The default wallet when it names a live wallet.
std::optional<std::string> default_wallet(Connection& conn, const WalletList& wallets) {
  std::optional<std::string> uuid = read_setting(conn, setting_key::DEFAULT_WALLET);
  if (!uuid || !wallets.position.count(*uuid)) return std::nullopt;
  return uuid;
}

// Where a session's money counts: its own wallet when the log holds it,
// else the default wallet (nothing: unassigned).
std::optional<std::string> home_wallet(const std::optional<std::string>& wallet, const WalletList& wallets,
                                       const std::optional<std::string>& fallback) {
  return wallet && wallets.position.count(*wallet) ? wallet : fallback;
}

// Walks the live entries up to `as_of`, oldest first, passing each that
// passes the reading rules to `take`; counts the others.
template <typename Take>
void walk_entries(Connection& conn, const std::optional<std::string>& as_of, int64_t& unreadable, Json& message,
                  Take&& take) {
  Statement rows = conn.prepare("SELECT " + field_list(LEDGER_ENTRIES_TABLE) + " FROM ledger_entries WHERE deleted=0" +
                                std::string(as_of ? " AND date<=?" : "") + " ORDER BY date, id");
  if (as_of) rows.bind(1, *as_of);
  while (rows.step()) {
    try {
      take(ledger_entry_values(row_fields(rows, 0, LEDGER_ENTRIES_TABLE)));
    } catch (const ValidationError& e) {
      if (unreadable++ == 0) message = "A ledger entry was not counted: " + std::string(e.what());
    }
  }
}

void add_entry(Sums& from, Sums* to, const LedgerEntryValues& entry) {
  if (entry.kind == "deposit") from.deposits += entry.amount;
  else if (entry.kind == "withdrawal") from.withdrawals += entry.amount;
  else if (entry.kind == "bonus") from.bonuses += entry.amount;
  else if (entry.kind == "adjustment") from.adjustments += entry.amount;
  else if (entry.kind == "transfer") {
    from.transfers_out += entry.amount;
    if (to) to->transfers_in += entry.amount;
  }
}

}  // namespace

Json balances_in(Connection& conn, const Json& as_of_arg) {
  std::optional<std::string> as_of = read_as_of(as_of_arg);
  WalletList wallets = read_wallets(conn);
  std::vector<Sums> sums(wallets.wallets.size());
  Sums unassigned;
  auto sums_of = [&](const std::optional<std::string>& uuid) -> Sums& {
    if (!uuid) return unassigned;
    auto at = wallets.position.find(*uuid);
    return at == wallets.position.end() ? unassigned : sums[at->second];
  };

  int64_t counted = 0, unreadable = 0;
  Json message = nullptr;
  walk_entries(conn, as_of, unreadable, message, [&](const LedgerEntryValues& entry) {
    ++counted;
    Sums& from = sums_of(entry.wallet);
    // A transfer between a known and an unknown wallet still balances out.
    add_entry(from, entry.to_wallet ? &sums_of(entry.to_wallet) : nullptr, entry);
  });

  std::optional<std::string> fallback = default_wallet(conn, wallets);
  for (const WalletMoney& money : session_money_by_wallet(conn, as_of)) {
    Sums& home = sums_of(home_wallet(money.wallet, wallets, fallback));
    home.sessions += money.profit;
    home.expenses += money.expenses;
  }

  // Entries and sessions dated after the day are left out above; the answer
  // says how many.
  auto count_later = [&](const char* table) -> int64_t {
    if (!as_of) return 0;
    Statement after = conn.prepare(std::string("SELECT COUNT(*) FROM ") + table + " WHERE deleted=0 AND date>?");
    after.bind(1, *as_of);
    return after.step() ? after.int64(0) : 0;
  };
  const int64_t later_entries = count_later("ledger_entries"), later_sessions = count_later("sessions");

  double total = unassigned.balance();
  Json listed = Json::array();
  for (size_t i = 0; i < wallets.wallets.size(); ++i) {
    total += sums[i].balance();
    Json wallet = wallets.wallets[i];
    Json figures = sums_object(sums[i]);
    for (auto& [key, value] : figures.items()) wallet[key] = value;
    listed.push_back(std::move(wallet));
  }
  return Json{{"as_of", as_of ? Json(*as_of) : Json(nullptr)},
              {"total", round_to(total, 2)},
              {"wallets", std::move(listed)},
              {"unassigned", sums_object(unassigned)},
              {"default_wallet", fallback ? Json(*fallback) : Json(nullptr)},
              {"entries", counted},
              {"unreadable", unreadable},
              {"unreadable_message", message},
              {"later_entries", later_entries},
              {"later_sessions", later_sessions}};
}

Json get_balances(const std::string& db_file, const Json& as_of) {
  Connection conn = get_conn(db_file);
  Json balances = balances_in(conn, as_of);
  note_too_large(balances);
  return balances;
}

std::optional<double> ledger_total(Connection& conn) {
  if (!ledger_has_entries(conn)) return std::nullopt;
  return balances_in(conn, local_date_today())["total"].get<double>();
}

Json get_balance_series(const std::string& db_file, const Json& wallet_arg, const Json& columns_arg) {
  int64_t columns = read_integer(columns_arg, "Chart width");
  if (columns < 1 || columns > MAX_CHART_COLUMNS)
    throw ValidationError("Chart width must be from 1 to " + std::to_string(MAX_CHART_COLUMNS) + " columns.");
  std::optional<std::string> wallet;
  if (!wallet_arg.is_null()) wallet = read_wallet_uuid(wallet_arg);
  Connection conn = get_conn(db_file);
  WalletList wallets = read_wallets(conn);

  struct Day {
    double change = 0, deposits = 0, withdrawals = 0;
  };
  std::map<std::string, Day> days;  // by date, oldest first
  int64_t unreadable = 0;
  Json message = nullptr;
  walk_entries(conn, std::nullopt, unreadable, message, [&](const LedgerEntryValues& entry) {
    Sums from, to;
    add_entry(from, &to, entry);
    double change = 0;
    if (!wallet) change = from.balance() + to.balance();  // a transfer moves nothing in the total
    else if (entry.wallet == *wallet) change = from.balance();
    else if (entry.to_wallet == wallet) change = to.balance();
    else return;
    Day& day = days[entry.date];
    day.change += change;
    day.deposits += from.deposits + (entry.kind == "transfer" && entry.to_wallet == wallet ? entry.amount : 0);
    day.withdrawals += from.withdrawals + (entry.kind == "transfer" && wallet && entry.wallet == *wallet ? entry.amount : 0);
  });
  std::optional<std::string> fallback = default_wallet(conn, wallets);
  for (const DayMoney& money : session_money_by_day(conn, wallet.has_value()))
    if (!wallet || home_wallet(money.wallet, wallets, fallback) == wallet) days[money.date].change += money.change;

  std::vector<double> running;
  std::vector<const std::pair<const std::string, Day>*> order;
  running.reserve(days.size());
  double balance = 0;
  for (const auto& day : days) {
    balance += day.second.change;
    running.push_back(round_to(balance, 2));
    order.push_back(&day);
  }
  // A drawn point carries the deposits and withdrawals of every day since
  // the point before it, so that no marker is lost to the reduction.
  Json points = Json::array();
  size_t next_day = 0;
  for (size_t index : reduce_series(running, static_cast<size_t>(columns))) {
    double deposits = 0, withdrawals = 0;
    for (; next_day <= index; ++next_day) {
      deposits += order[next_day]->second.deposits;
      withdrawals += order[next_day]->second.withdrawals;
    }
    points.push_back(Json{{"index", index},
                          {"date", order[index]->first},
                          {"balance", running[index]},
                          {"deposits", round_to(deposits, 2)},
                          {"withdrawals", round_to(withdrawals, 2)}});
  }
  Json series{{"count", running.size()}, {"points", std::move(points)}, {"unreadable", unreadable}};
  note_too_large(series);
  return series;
}

void set_default_wallet(const std::string& db_file, const Json& wallet) {
  Connection conn = get_conn(db_file);
  if (wallet.is_null()) {
    remove_setting(conn, setting_key::DEFAULT_WALLET);
  } else {
    std::string uuid = read_wallet_uuid(wallet);
    live_wallet_id(conn, uuid);
    write_setting(conn, setting_key::DEFAULT_WALLET, uuid);
  }
  conn.commit();
}

}  // namespace varnio
