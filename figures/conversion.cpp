/*
 * Decides once, at construction, whether money needs converting, and while it does, lends the
 * connection two SQL functions bound to the object. Statements built with amount() and kept() call
 * back through those functions into the same memoised look-up that factor() uses, so SQL sums and
 * C++ walks agree on a row's factor. A row without a rate travels as null or nullopt, not as zero,
 * which lets callers drop it and count it in the notes. Rates must be loaded and the active flag
 * settled before the functions are registered, and the destructor unregisters them.
 */
#include "figures/conversion.hpp"

#include <atomic>

#include "base/calendar.hpp"
#include "base/currencies.hpp"
#include "base/values.hpp"
#include "store/player_currency.hpp"

namespace varnio {

namespace {

// The SQL functions' names: the factor of a row's amount, and the note of a
// row whose rate is missing ('') or stale (the rate's date). Each Conversion
// gives its own a number of its own, so that one made inside another's read
// on the same connection (the ledger's total inside the insights) neither
// takes nor removes the other's.
std::atomic<uint64_t> conversions_made{0};

// The view borrows SQLite's own buffer, so it holds only during the callback. The text is fetched
// before the byte count because that call may convert the value, and the count must describe the
// converted form. A null pointer gives an empty view.
std::string_view value_text(sqlite3_value* value) {
  const unsigned char* text = sqlite3_value_text(value);
  return text ? std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_value_bytes(value)))
              : std::string_view();
}

std::string text_of_day(int64_t day) {
  CivilDate d = date_of_days(day);
  return date_text(d.year, d.month, d.day);
}

}  // namespace

// Bridges SQLite's C callbacks to the object passed as user data; it is a friend of Conversion
// because it reads the player's currency and the private look-up.
struct ConversionSql {
  // The factor of one row: its currency (null: the player's) and its date.
  static std::optional<Factor> row_factor(const Conversion& c, sqlite3_value** args) {
    // Returns before the date is read, so a record naming no currency counts at 1 even if its date
    // cannot be parsed.
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) return Factor{1.0, 0, false};
    std::string_view currency = value_text(args[0]);
    if (currency == *c.player_) return Factor{1.0, 0, false};
    return c.into_player(currency, value_text(args[1]));
  }
  // A missing rate becomes SQL null: the product in amount() is then null too, and the test in
  // kept() drops the row.
  static void factor(sqlite3_context* context, int, sqlite3_value** args) {
    const auto* c = static_cast<const Conversion*>(sqlite3_user_data(context));
    std::optional<Factor> found = row_factor(*c, args);
    if (found) sqlite3_result_double(context, found->factor);
    else sqlite3_result_null(context);
  }
  // Three outcomes for session_notes() to group by: '' for no rate, the rate's date for a stale
  // one, null when there is nothing to report.
  static void note(sqlite3_context* context, int, sqlite3_value** args) {
    const auto* c = static_cast<const Conversion*>(sqlite3_user_data(context));
    std::optional<Factor> found = row_factor(*c, args);
    if (!found) {
      sqlite3_result_text(context, "", 0, SQLITE_STATIC);
    } else if (found->stale) {
      std::string day = text_of_day(found->rate_day);
      // SQLite must copy this text, since the string dies at the end of the block; the literal
      // above can stay static.
      sqlite3_result_text(context, day.c_str(), static_cast<int>(day.size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_result_null(context);
    }
  }
};

RateBook read_rate_book(Connection& conn) {
  RateBook book;
  Statement rows = conn.prepare("SELECT currency, date, rate FROM rates WHERE deleted=0 ORDER BY updated_at, uuid");
  while (rows.step()) {
    std::optional<int64_t> day = day_of_date(rows.text(1));
    double rate = rows.real(2);
    // Rows with an unreadable date or a rate of zero or below are passed over, so no amount is
    // multiplied by them.
    if (day && rate > 0) book.add(rows.text(0), *day, rate);
  }
  book.finish();
  return book;
}

bool log_names_other_currency(Connection& conn, const std::string& player) {
  // Two range look-ups, so that the sessions' currency index answers at once
  // (the unary + keeps the planner from walking the index of live records).
  Statement sessions = conn.prepare(
      "SELECT EXISTS(SELECT 1 FROM sessions WHERE currency<? AND +deleted=0) "
      "OR EXISTS(SELECT 1 FROM sessions WHERE currency>? AND +deleted=0)");
  // For a player in EUR, the first range finds CHF and the second USD. A null currency satisfies
  // neither comparison, so such sessions do not count as another currency.
  sessions.bind(1, player).bind(2, player);
  sessions.step();
  if (sessions.int64(0) != 0) return true;
  // A wallet's label read as a code (wallets are few: each is read).
  Statement wallets = conn.prepare("SELECT currency FROM wallets WHERE deleted=0 AND currency IS NOT NULL");
  while (wallets.step()) {
    std::optional<std::string> code = wallet_currency_code(wallets.text(0));
    if (code && *code != player) return true;
  }
  return false;
}

namespace {
// Read only while a Conversion is being constructed from a connection; changing it leaves existing
// objects as they are.
bool always_active = false;
}

void set_conversion_always_active(bool always) { always_active = always; }

Conversion::Conversion(Connection& conn) : conn_(conn) {
  player_ = get_player_currency(conn);
  if (always_active && !player_) player_ = std::string(BASE_CURRENCY);
  // The player's currency is tested first because it is dereferenced next. The rates table is read
  // only when conversion turns out to be needed.
  if (player_ && (always_active || log_names_other_currency(conn, *player_))) {
    active_ = true;
    rates_ = read_rate_book(conn);
  }
  register_functions();
}

Conversion::Conversion(Connection& conn, std::optional<std::string> player_currency, RateBook rates, bool active)
    : conn_(conn), player_(std::move(player_currency)), rates_(std::move(rates)), active_(active && player_) {
  register_functions();
}

// Needs active_ already set. SQLite keeps the raw `this`, so the object must stay at its address
// until the destructor runs.
void Conversion::register_functions() {
  if (!active_) return;
  const std::string number = std::to_string(++conversions_made);
  factor_function_ = "varnio_rate_factor_" + number;
  note_function_ = "varnio_rate_note_" + number;
  conn_.check(sqlite3_create_function_v2(conn_.handle(), factor_function_.c_str(), 2, SQLITE_UTF8, this, ConversionSql::factor,
                                         nullptr, nullptr, nullptr));
  conn_.check(sqlite3_create_function_v2(conn_.handle(), note_function_.c_str(), 2, SQLITE_UTF8, this, ConversionSql::note,
                                         nullptr, nullptr, nullptr));
}

Conversion::~Conversion() {
  // Null callbacks delete a function, matched by the same name, argument count and encoding. The
  // result codes are ignored, as a destructor has no way to report them.
  if (!active_) return;
  // The functions point at this object: take them away with it.
  sqlite3_create_function_v2(conn_.handle(), factor_function_.c_str(), 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                             nullptr);
  sqlite3_create_function_v2(conn_.handle(), note_function_.c_str(), 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                             nullptr);
}

std::string Conversion::amount(std::string_view expression) const {
  if (!active_) return std::string(expression);
  // The brackets matter: cash_out-buy_in becomes (cash_out-buy_in)*f(currency,date), where without
  // them only buy_in would be converted. The statement must have currency and date columns in
  // reach.
  return "(" + std::string(expression) + ")*" + factor_function_ + "(currency,date)";
}

std::string Conversion::kept() const {
  if (!active_) return "";
  return " AND " + factor_function_ + "(currency,date) IS NOT NULL";
}

// Callers have already checked that a player's currency is set. Misses are remembered as well, so
// a missing rate or bad date is not searched for again. The memo changes even though the method is
// const.
std::optional<Factor> Conversion::into_player(std::string_view currency, std::string_view date) const {
  // Each currency and date is looked up once a read: a statement asks again
  // for every amount of a row, and rows of one day come together.
  memo_key_.assign(currency).append(1, '|').append(date);
  auto known = memo_.find(memo_key_);
  if (known != memo_.end()) return known->second;
  std::optional<int64_t> day = day_of_date(date);
  std::optional<Factor> found = day ? rates_.factor(currency, *player_, *day) : std::nullopt;
  memo_.emplace(memo_key_, found);
  return found;
}

std::optional<Factor> Conversion::factor(const std::optional<std::string>& currency, std::string_view date) const {
  if (!active_ || !currency || *currency == *player_) return Factor{1.0, 0, false};
  return into_player(*currency, date);
}

std::optional<Factor> Conversion::factor_between(const std::optional<std::string>& from,
                                                 const std::optional<std::string>& to, std::string_view date) const {
  if (!active_) return Factor{1.0, 0, false};
  // Safe to dereference only after the active check above, since an active conversion has a
  // player's currency.
  const std::string& from_code = from ? *from : *player_;
  const std::string& to_code = to ? *to : *player_;
  if (from_code == to_code) return Factor{1.0, 0, false};
  std::optional<int64_t> day = day_of_date(date);
  if (!day) return std::nullopt;
  return rates_.factor(from_code, to_code, *day);
}

void Conversion::Notes::look(const std::string& currency, const std::string& date, const std::optional<Factor>& found) {
  if (!found) {
    LeftOut& out = left_out[currency];
    // The first record sets the date unconditionally, because the empty initial string would sort
    // before every real date and never be replaced.
    if (out.records++ == 0 || date < out.first_date) out.first_date = date;
  } else if (found->stale) {
    ++stale[{currency, text_of_day(found->rate_day)}];
  }
}

Conversion::Notes Conversion::session_notes(const FilterSql& filter) const {
  Notes notes;
  if (!active_) return notes;
  Statement rows = conn_.prepare("SELECT currency, " + note_function_ +
                                 "(currency,date) AS note, COUNT(*), MIN(date) FROM sessions NOT INDEXED WHERE " + filter.where +
                                 " AND currency IS NOT NULL AND currency<>? GROUP BY currency, note");
  filter.bind_to(rows);
  // The currency's placeholder follows the filter's, so with three filter parameters it is bound
  // at position 4.
  rows.bind(static_cast<int>(filter.params.size()) + 1, *player_);
  while (rows.step()) {
    if (rows.is_null(1)) continue;
    std::string note = rows.text(1);
    // Plain assignment is enough, as grouping by currency and note yields a single '' row per
    // currency.
    if (note.empty()) notes.left_out[rows.text(0)] = Notes::LeftOut{rows.int64(2), rows.text(3)};
    else notes.stale[{rows.text(0), note}] += rows.int64(2);
  }
  return notes;
}

void Conversion::write_notes(const Notes& notes, Json& figures) {
  if (!notes.left_out.empty()) {
    Json list = Json::array();
    for (const auto& [currency, out] : notes.left_out)
      list.push_back(Json{{"currency", currency}, {"records", out.records}, {"first_date", out.first_date}});
    figures["left_out"] = std::move(list);
  }
  if (!notes.stale.empty()) {
    Json list = Json::array();
    for (const auto& [key, records] : notes.stale)
      list.push_back(Json{{"currency", key.first}, {"rate_date", key.second}, {"records", records}});
    figures["stale_rates"] = std::move(list);
  }
}

void Conversion::note_sessions(const FilterSql& filter, Json& figures) const {
  if (active_) write_notes(session_notes(filter), figures);
}

// Native sums take in every session, converted sums only those with a factor. Two sessions winning
// 100 each, one at 0.9 and one without a rate, give native_profit 200, profit 90, sessions 2 and
// left_out 1.
void CurrencyBreakdown::add(const std::string& currency, double native_profit, double native_expenses,
                            std::optional<double> factor) {
  Totals& t = by_code_[currency];
  ++t.sessions;
  t.native_profit += native_profit;
  t.native_expenses += native_expenses;
  if (!factor) {
    ++t.left_out;
    return;
  }
  t.profit += native_profit * *factor;
  t.expenses += native_expenses * *factor;
}

// Rounding happens here, after summing, so cent errors do not build up from record to record.
Json CurrencyBreakdown::list() const {
  Json out = Json::array();
  for (const auto& [code, t] : by_code_) {
    Json row = object_with_room(7);
    row["currency"] = code;
    row["sessions"] = t.sessions;
    row["native_profit"] = round_to(t.native_profit, 2);
    row["native_expenses"] = round_to(t.native_expenses, 2);
    row["profit"] = round_to(t.profit, 2);
    row["expenses"] = round_to(t.expenses, 2);
    row["left_out"] = t.left_out;
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace varnio
