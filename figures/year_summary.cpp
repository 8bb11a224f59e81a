/*
 * Builds a year's statement from one ordered read of its records, plus a separate look-up of the
 * years in the log. The year and filter are validated first, then gather adds each record to
 * running totals, and small writers turn those totals into JSON. Sums stay unrounded until they
 * are written. The year's bounds come from year_dates, so each query here that is limited to the
 * year uses the same range.
 */
#include "figures/year_summary.hpp"

#include <array>
#include <optional>
#include <unordered_map>

#include "base/calendar.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"
#include "figures/conversion.hpp"
#include "figures/too_large.hpp"
#include "figures/group_order.hpp"
#include "figures/tax_year.hpp"
#include "figures/top_records.hpp"
#include "store/db.hpp"
#include "store/records.hpp"

namespace varnio {

namespace {

// Results split by sign, as a yearly statement lists them: the winning
// sessions' profits and the losing sessions' profits (a negative sum) apart.
struct SignedTotals {
  int64_t sessions = 0;
  int64_t winning = 0, losing = 0;
  double hours = 0;  // of records with hours > 0
  double gross_winnings = 0, gross_losses = 0;
  double expenses = 0;

  // A profit of exactly zero counts as a session but as neither a win nor a loss. Profits of 50,
  // -20 and 0 give 3 sessions, 1 winning, 1 losing and a net of 30.
  void add(double profit, std::optional<double> record_hours, double record_expenses) {
    ++sessions;
    if (profit > 0) {
      ++winning;
      gross_winnings += profit;
    } else if (profit < 0) {
      ++losing;
      gross_losses += profit;
    }
    if (record_hours && *record_hours > 0) hours += *record_hours;
    expenses += record_expenses;
  }
  // The losses are already a negative sum, so they are added, not subtracted.
  double net() const { return gross_winnings + gross_losses; }
};

// Net is rounded from the raw sums, so it can differ by a cent from the rounded parts: 10.004 and
// -0.006 show as 10.00 and -0.01, yet net is 10.00.
void put_signed(Json& out, const SignedTotals& t) {
  out["sessions"] = t.sessions;
  out["winning_sessions"] = t.winning;
  out["losing_sessions"] = t.losing;
  out["hours"] = round_to(t.hours, 1);
  out["gross_winnings"] = round_to(t.gross_winnings, 2);
  out["gross_losses"] = round_to(t.gross_losses, 2);
  out["net"] = round_to(t.net(), 2);
  out["expenses"] = round_to(t.expenses, 2);
  out["net_after_expenses"] = round_to(t.net() - t.expenses, 2);
}

// The profit covers every cash session, while timed_profit leaves out those without hours, so that
// the hourly rate divides matching sums.
struct CashTotals {
  int64_t sessions = 0;
  double profit = 0;
  double hours = 0, timed_profit = 0;  // over records with hours > 0
};

struct TournamentTotals {
  int64_t sessions = 0, itm = 0;
  double buy_ins = 0, cashes = 0;
};

// One record can be counted in the year, a month, a location and a game at once, so these groups
// overlap and must not be added together.
struct YearTotals {
  SignedTotals all;
  std::array<SignedTotals, 12> months;
  CashTotals cash;
  TournamentTotals tournaments;
  std::unordered_map<std::string, SignedTotals> locations, games;
  TopRecords biggest_win{1, true}, biggest_loss{1, false};
  TaxYearTotals tax;
};

// The month of a stored date "YYYY-M-D" (month and day of one or two
// digits): 1 to 12, or nothing for a text of another form.
std::optional<unsigned> month_of(const std::string& date) {
  // Index 5 is the first character after "YYYY-". For "2024-3-15" the next hyphen is at 6, leaving
  // the single digit 3.
  size_t at = 5, end = date.find('-', at);
  if (date.size() < 7 || end == std::string::npos || end == at || end - at > 2) return std::nullopt;
  unsigned month = 0;
  for (size_t i = at; i < end; ++i) {
    if (date[i] < '0' || date[i] > '9') return std::nullopt;
    month = month * 10 + static_cast<unsigned>(date[i] - '0');
  }
  if (month < 1 || month > 12) return std::nullopt;
  return month;
}

// Keeps a missing value apart from a stored zero.
std::optional<double> optional_real(const Statement& row, int col) {
  if (row.is_null(col)) return std::nullopt;
  return row.real(col);
}

// The filter of the year's records: a stored date begins with its four-digit
// year and a hyphen, so they are exactly those from "YYYY-" up to "YYYY."
// ('.' follows '-'), whether the month and day have one digit or two.
FilterSql year_filter(const FilterSql& filter, int64_t year) {
  const YearDates dates = year_dates(year);
  FilterSql dated = filter;
  // The new placeholders stand at the end of the text and their values at the end of the list;
  // this matching order lets bind_to fill them all.
  dated.where += " AND date>=? AND date<?";
  dated.params.push_back(dates.first);
  dated.params.push_back(dates.below);
  return dated;
}

// The numbers used to read a row are positions in this SELECT, so a column added in the middle
// shifts those after it, including the ones handed to top_record_entry.
void gather(Connection& conn, const Conversion& conv, const FilterSql& filter, int64_t year, YearTotals& t) {
  const FilterSql dated = year_filter(filter, year);
  Statement rows = conn.prepare(
      "SELECT id, type='Cash', type='Tournament', " + conv.amount("cash_out-buy_in") + ", " + conv.amount("buy_in") +
      ", " + conv.amount("cash_out") + ", hours, " + conv.amount("expenses") +
      ", date, location, game, type, logged_at, logged_how, start_time FROM sessions WHERE " + dated.where +
      conv.kept() + " ORDER BY date ASC, id ASC");
  dated.bind_to(rows);
  while (rows.step()) {
    int64_t id = rows.int64(0);
    bool cash = rows.int64(1) == 1, tournament = rows.int64(2) == 1;
    double profit = rows.real(3);
    std::optional<double> hours = optional_real(rows, 6);
    double expenses = rows.is_null(7) ? 0 : rows.real(7);
    std::string date = rows.text(8);

    t.all.add(profit, hours, expenses);
    // A date without a readable month still counts in the year, so the twelve months can add up to
    // less than the whole.
    if (auto month = month_of(date)) t.months[*month - 1].add(profit, hours, expenses);
    if (cash) {
      ++t.cash.sessions;
      t.cash.profit += profit;
      if (hours && *hours > 0) {
        t.cash.hours += *hours;
        t.cash.timed_profit += profit;
      }
    }
    if (tournament) {
      ++t.tournaments.sessions;
      t.tournaments.buy_ins += rows.real(4);
      t.tournaments.cashes += rows.real(5);
      if (rows.real(5) > 0) ++t.tournaments.itm;
    }
    // Records without a location, or with an empty one, join no location group; for games only a
    // null is left out.
    if (!rows.is_null(9) && !rows.text(9).empty()) t.locations[rows.text(9)].add(profit, hours, expenses);
    if (!rows.is_null(10)) t.games[rows.text(10)].add(profit, hours, expenses);

    t.tax.add({.id = id, .date = date, .type = rows.text(11), .location = rows.is_null(9) ? "" : rows.text(9),
               .game = rows.is_null(10) ? "" : rows.text(10), .start_time = rows.is_null(14) ? "" : rows.text(14),
               .profit = profit, .logged_at = rows.opt_text(12), .logged_how = rows.opt_text(13)});

    // Break-even sessions compete for neither place. The entry is built only when it would be
    // kept, which spares that work for the other rows.
    TopRecords* top = profit > 0 ? &t.biggest_win : profit < 0 ? &t.biggest_loss : nullptr;
    if (top && top->would_keep(profit, id)) {
      top->keep(profit, id, top_record_entry(rows, {8, 9, 11}, id, profit));
    }
  }
}

Json months_list(int64_t year, const std::array<SignedTotals, 12>& months) {
  Json out = Json::array();
  // Months without sessions are listed too, with zeros, so the list has twelve rows whatever the
  // filter.
  for (unsigned m = 1; m <= 12; ++m) {
    Json row = object_with_room(10);
    row["month"] = date_text(year, m, 1).substr(0, 7);  // "YYYY-MM"
    put_signed(row, months[m - 1]);
    out.push_back(std::move(row));
  }
  return out;
}

Json named_groups(const std::unordered_map<std::string, SignedTotals>& groups) {
  Json out = Json::array();
  for (const auto* entry : by_profit_then_name(groups, [](const SignedTotals& g) { return g.net(); })) {
    Json row = object_with_room(10);
    row["key"] = entry->first;
    put_signed(row, entry->second);
    out.push_back(std::move(row));
  }
  return out;
}

Json cash_part(const CashTotals& c) {
  Json out = object_with_room(4);
  out["sessions"] = c.sessions;
  out["profit"] = round_to(c.profit, 2);
  out["hours"] = round_to(c.hours, 1);
  // With 100 won in 4 hours and 50 won in a session without hours, profit is 150 but hourly is 25.
  // No timed session gives null instead of a division by zero.
  out["hourly"] = c.hours > 0 ? Json(round_to(c.timed_profit / c.hours, 2)) : Json(nullptr);
  return out;
}

Json tournament_part(const TournamentTotals& t) {
  Json out = object_with_room(6);
  double profit = t.cashes - t.buy_ins;
  out["sessions"] = t.sessions;
  out["buy_ins"] = round_to(t.buy_ins, 2);
  out["cashes"] = round_to(t.cashes, 2);
  out["itm"] = t.itm;
  out["profit"] = round_to(profit, 2);
  // Buy-ins of 200 and cashes of 250 give a profit of 50 and a roi of 25 percent; without buy-ins
  // there is no base, hence null.
  out["roi"] = t.buy_ins > 0 ? Json(round_to(profit / t.buy_ins * 100, 1)) : Json(nullptr);
  return out;
}

Json biggest(const TopRecords& top) {
  Json list = top.list();
  return list.empty() ? Json(nullptr) : list.front();
}

// Every year that holds a record, newest first. Through the date index, one
// step per year: each next year is the first date past the one before.
Json log_years(Connection& conn) {
  Json years = Json::array();
  // Sorts after every date with a four-digit year, even "9999-12-31", because '-' comes before
  // '9'.
  std::string below = "99999";
  while (true) {
    Statement next = conn.prepare("SELECT MAX(date) FROM sessions WHERE deleted=0 AND date<?");
    next.bind(1, below);
    next.step();
    if (next.is_null(0)) break;
    std::string date = next.text(0);
    auto found = date.size() >= 4 ? parse_integer(date.substr(0, 4)) : std::nullopt;
    if (!found) break;
    years.push_back(*found);
    // A bare "2023" sorts before "2023-1-1", so the next step skips the rest of that year and
    // finds 2022 or older.
    below = date.substr(0, 4);
  }
  return years;
}

}  // namespace

int64_t read_summary_year(const Json& year) {
  if (year.is_null()) throw ValidationError("A year is needed.");
  int64_t value = read_integer(year, "The year");
  if (value < FIRST_SUMMARY_YEAR || value > LAST_SUMMARY_YEAR)
    throw ValidationError("The year must be from 1 to 9999.");
  return value;
}

YearDates year_dates(int64_t year) {
  // For 2024 the bounds are "2024-" and "2024."; the cut at five characters relies on the year
  // being written with four digits.
  const std::string prefix = date_text(year, 1, 1).substr(0, 5);  // "YYYY-"
  return {prefix, prefix.substr(0, 4) + "."};
}

Json get_year_summary(const std::string& db_file, const Json& year_arg, const Json& filter_arg) {
  int64_t year = read_summary_year(year_arg);
  FilterSql filter = build_filter(filter_arg);
  Connection conn = get_conn(db_file);
  Conversion conv(conn);
  // The tax totals need settings read from the database, so they are passed in here; the other
  // members start from their defaults.
  YearTotals t{.tax = TaxYearTotals(read_tax_year_settings(conn))};
  gather(conn, conv, filter, year, t);

  Json summary = object_with_room(20);
  summary["year"] = year;
  put_signed(summary, t.all);
  summary["months"] = months_list(year, t.months);
  summary["cash"] = cash_part(t.cash);
  summary["tournaments"] = tournament_part(t.tournaments);
  summary["by_location"] = named_groups(t.locations);
  summary["by_game"] = named_groups(t.games);
  summary["biggest_win"] = biggest(t.biggest_win);
  summary["biggest_loss"] = biggest(t.biggest_loss);
  summary["years"] = log_years(conn);
  conv.note_sessions(year_filter(filter, year), summary);
  t.tax.put(summary, year, t.all.gross_winnings, t.all.gross_losses);
  // Comes last, when every figure is already in the summary it is given.
  note_too_large(summary);
  return summary;
}

}  // namespace varnio
