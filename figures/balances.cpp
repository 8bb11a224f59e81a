#include "figures/balances.hpp"

#include <map>
#include <vector>

#include "base/clock.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"
#include "base/currencies.hpp"
#include "figures/conversion.hpp"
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

// ---- The ledger in more than one currency (figures/conversion.hpp) ----
// Each wallet counts in its own currency (its label read as a code; none: the
// player's). An entry is in its wallet's currency; a transfer's destination
// gets the amount received when one is given, else the amount sent at the
// day's rate. A session counts in its wallet at the rate of its day. Beside
// each balance: its worth in the player's currency at the latest rate, and
// how far that is from what its amounts were worth on their own days (the
// unrealised exchange difference). A transfer between two currencies has an
// exchange result of its own: what arrived less what left, each in the
// player's currency on the day.

// The currency each listed wallet counts in (nothing: the player's).
std::vector<std::optional<std::string>> wallet_codes(const WalletList& wallets) {
  std::vector<std::optional<std::string>> codes;
  for (const Json& wallet : wallets.wallets) {
    const Json& label = wallet["currency"];
    codes.push_back(label.is_string() ? wallet_currency_code(label.get_ref<const std::string&>()) : std::nullopt);
  }
  return codes;
}

// What one entry moves once the currencies are known: the signed change of
// the source wallet (its currency) and of the destination (its currency),
// each with its worth in the player's currency on the entry's day. Nothing
// for an entry without the rates it needs.
struct Moved {
  double from_change = 0, from_value = 0;
  double to_change = 0, to_value = 0;
};
std::optional<Moved> moved_by(const Conversion& conv, const LedgerEntryValues& entry,
                              const std::optional<std::string>& from_code, const std::optional<std::string>& to_code,
                              Conversion::Notes& notes) {
  const std::string from_name = from_code ? *from_code : *conv.player_currency();
  std::optional<Factor> from_rate = conv.factor(from_code, entry.date);
  notes.look(from_name, entry.date, from_rate);
  if (!from_rate) return std::nullopt;
  Moved moved;
  if (entry.kind != "transfer") {
    Sums one;
    add_entry(one, nullptr, entry);
    moved.from_change = one.balance();
    moved.from_value = moved.from_change * from_rate->factor;
    return moved;
  }
  moved.from_change = -entry.amount;
  moved.from_value = -entry.amount * from_rate->factor;
  std::optional<Factor> to_rate = conv.factor(to_code, entry.date);
  if (!to_rate) {
    notes.look(to_code ? *to_code : *conv.player_currency(), entry.date, to_rate);
    return std::nullopt;
  }
  const std::string to_name = to_code ? *to_code : *conv.player_currency();
  if (to_name == from_name) moved.to_change = entry.amount;
  else if (entry.received_amount) moved.to_change = *entry.received_amount;
  else moved.to_change = entry.amount * from_rate->factor / to_rate->factor;
  moved.to_value = moved.to_change * to_rate->factor;
  return moved;
}

// A session's amounts in its home wallet's currency and in the player's.
struct SessionMoved {
  double profit = 0, expenses = 0;  // in the wallet's currency
  double value = 0;                 // profit less expenses in the player's currency
};
std::optional<SessionMoved> session_moved(const Conversion& conv, const Statement& row,
                                          const std::optional<std::string>& wallet_code, Conversion::Notes& notes) {
  // The row: wallet, currency, date, profit, expenses.
  std::optional<std::string> currency = row.opt_text(1);
  std::string date = row.text(2);
  std::optional<Factor> value_rate = conv.factor(currency, date);
  std::optional<Factor> wallet_rate = conv.factor_between(currency, wallet_code, date);
  notes.look(currency ? *currency : *conv.player_currency(), date, value_rate && wallet_rate ? value_rate : std::nullopt);
  if (!value_rate || !wallet_rate) return std::nullopt;
  double profit = row.real(3), expenses = row.is_null(4) ? 0 : row.real(4);
  return SessionMoved{profit * wallet_rate->factor, expenses * wallet_rate->factor,
                      (profit - expenses) * value_rate->factor};
}

// Entries or sessions (`table`) dated after the day asked for, which the
// balances as of that day leave out; the answer says how many.
int64_t count_later(Connection& conn, const std::optional<std::string>& as_of, const char* table) {
  if (!as_of) return 0;
  Statement after = conn.prepare(std::string("SELECT COUNT(*) FROM ") + table + " WHERE deleted=0 AND date>?");
  after.bind(1, *as_of);
  return after.step() ? after.int64(0) : 0;
}

Statement session_rows(Connection& conn, const std::optional<std::string>& as_of) {
  Statement rows = conn.prepare("SELECT wallet, currency, date, cash_out-buy_in, expenses FROM sessions WHERE deleted=0" +
                                std::string(as_of ? " AND date<=?" : ""));
  if (as_of) rows.bind(1, *as_of);
  return rows;
}

Json converted_balances(Connection& conn, const Conversion& conv, const std::optional<std::string>& as_of) {
  WalletList wallets = read_wallets(conn);
  std::vector<std::optional<std::string>> codes = wallet_codes(wallets);
  const size_t n = wallets.wallets.size();
  // Position n is "unassigned", which counts in the player's currency.
  std::vector<Sums> sums(n + 1);
  std::vector<double> booked(n + 1, 0.0);  // the amounts' worth on their own days, player's currency
  codes.push_back(std::nullopt);
  auto position_of = [&](const std::optional<std::string>& uuid) {
    if (!uuid) return n;
    auto at = wallets.position.find(*uuid);
    return at == wallets.position.end() ? n : at->second;
  };

  Conversion::Notes notes;
  double exchange_result = 0;
  int64_t counted = 0, unreadable = 0;
  Json message = nullptr;
  walk_entries(conn, as_of, unreadable, message, [&](const LedgerEntryValues& entry) {
    ++counted;
    size_t from = position_of(entry.wallet), to = position_of(entry.to_wallet);
    std::optional<Moved> moved = moved_by(conv, entry, codes[from], codes[to], notes);
    if (!moved) return;
    if (entry.kind != "transfer") {
      add_entry(sums[from], nullptr, entry);
      booked[from] += moved->from_value;
      return;
    }
    sums[from].transfers_out += entry.amount;
    sums[to].transfers_in += moved->to_change;
    booked[from] += moved->from_value;
    booked[to] += moved->to_value;
    exchange_result += moved->to_value + moved->from_value;
  });

  std::optional<std::string> fallback = default_wallet(conn, wallets);
  Statement sessions = session_rows(conn, as_of);
  while (sessions.step()) {
    size_t home = position_of(home_wallet(sessions.opt_text(0), wallets, fallback));
    std::optional<SessionMoved> moved = session_moved(conv, sessions, codes[home], notes);
    if (!moved) continue;
    sums[home].sessions += moved->profit;
    sums[home].expenses += moved->expenses;
    booked[home] += moved->value;
  }

  // A wallet's worth now: its balance at the latest rate (on the day asked for).
  const std::string latest = as_of ? *as_of : "9999-12-31";
  // (Every amount of a wallet whose currency has no rate at all was left out
  // above, so such a wallet holds nothing to convert.)
  double total = 0;
  auto worth = [&](size_t at, Json& into) {
    std::optional<Factor> rate = conv.factor(codes[at], latest);
    double balance = sums[at].balance();
    into["currency_code"] = codes[at] ? Json(*codes[at]) : Json(*conv.player_currency());
    if (!rate) {
      into["in_player_currency"] = nullptr;
      into["unrealised"] = nullptr;
      return;
    }
    total += balance * rate->factor;
    into["in_player_currency"] = round_to(balance * rate->factor, 2);
    into["unrealised"] = round_to(balance * rate->factor - booked[at], 2);
  };
  Json unassigned = sums_object(sums[n]);
  worth(n, unassigned);  // first, in the order the plain total adds them
  Json listed = Json::array();
  for (size_t i = 0; i < n; ++i) {
    Json wallet = wallets.wallets[i];
    Json figures = sums_object(sums[i]);
    for (auto& [key, value] : figures.items()) wallet[key] = value;
    worth(i, wallet);
    // A label read as no currency: the wallet counts in the player's, and the
    // page says so on its card.
    const Json& label = wallet["currency"];
    if (!codes[i] && label.is_string() && !label.get<std::string>().empty()) wallet["currency_label_unread"] = true;
    listed.push_back(std::move(wallet));
  }
  Json out{{"as_of", as_of ? Json(*as_of) : Json(nullptr)},
           {"total", round_to(total, 2)},
           {"wallets", std::move(listed)},
           {"unassigned", std::move(unassigned)},
           {"default_wallet", fallback ? Json(*fallback) : Json(nullptr)},
           {"entries", counted},
           {"unreadable", unreadable},
           {"unreadable_message", message},
           {"later_entries", count_later(conn, as_of, "ledger_entries")},
           {"later_sessions", count_later(conn, as_of, "sessions")},
           {"currency", *conv.player_currency()},
           {"exchange_result", round_to(exchange_result, 2)}};
  Conversion::write_notes(notes, out);
  return out;
}

}  // namespace

Json balances_in(Connection& conn, const Json& as_of_arg) {
  std::optional<std::string> as_of = read_as_of(as_of_arg);
  Conversion conv(conn);
  if (conv.active()) return converted_balances(conn, conv, as_of);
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
              {"later_entries", count_later(conn, as_of, "ledger_entries")},
              {"later_sessions", count_later(conn, as_of, "sessions")}};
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
  // In more than one currency, one wallet's series is in its own currency and
  // the total in the player's, each amount at its own day's rate.
  Conversion conv(conn);
  Conversion::Notes notes;
  std::vector<std::optional<std::string>> codes;
  if (conv.active()) codes = wallet_codes(wallets);
  auto code_of = [&](const std::optional<std::string>& uuid) -> std::optional<std::string> {
    auto at = uuid ? wallets.position.find(*uuid) : wallets.position.end();
    return at == wallets.position.end() ? std::nullopt : codes[at->second];
  };

  struct Day {
    double change = 0, deposits = 0, withdrawals = 0;
  };
  std::map<std::string, Day> days;  // by date, oldest first
  int64_t unreadable = 0;
  Json message = nullptr;
  walk_entries(conn, std::nullopt, unreadable, message, [&](const LedgerEntryValues& entry) {
    if (conv.active()) {
      std::optional<Moved> moved = moved_by(conv, entry, code_of(entry.wallet), code_of(entry.to_wallet), notes);
      if (!moved) return;
      bool is_transfer = entry.kind == "transfer";
      double change = 0, deposits = 0, withdrawals = 0;
      if (!wallet) {
        change = moved->from_value + moved->to_value;
        if (entry.kind == "deposit") deposits = moved->from_value;
        if (entry.kind == "withdrawal") withdrawals = -moved->from_value;
      } else if (entry.wallet == *wallet) {
        change = moved->from_change;
        if (entry.kind == "deposit") deposits = change;
        if (entry.kind == "withdrawal" || is_transfer) withdrawals = -change;
      } else if (is_transfer && entry.to_wallet == wallet) {
        change = deposits = moved->to_change;
      } else {
        return;
      }
      Day& day = days[entry.date];
      day.change += change;
      day.deposits += deposits;
      day.withdrawals += withdrawals;
      return;
    }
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
  if (conv.active()) {
    Statement sessions = session_rows(conn, std::nullopt);
    while (sessions.step()) {
      std::optional<std::string> home = home_wallet(sessions.opt_text(0), wallets, fallback);
      if (wallet && home != wallet) continue;
      std::optional<SessionMoved> moved = session_moved(conv, sessions, code_of(home), notes);
      if (moved) days[sessions.text(2)].change += wallet ? moved->profit - moved->expenses : moved->value;
    }
  } else {
    for (const DayMoney& money : session_money_by_day(conn, wallet.has_value()))
      if (!wallet || home_wallet(money.wallet, wallets, fallback) == wallet) days[money.date].change += money.change;
  }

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
  Conversion::write_notes(notes, series);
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
