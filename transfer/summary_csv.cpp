/*
 * Writes a year's summary as two CSV tables in one text, parted by an empty line. The first gives
 * the year, its months, locations and games the same columns, by way of one row writer; the second
 * lists single figures as name and value. Nothing is computed here: the figures are taken from the
 * JSON as they stand.
 */
#include "transfer/summary_csv.hpp"

#include "transfer/csv_export.hpp"

namespace varnio {

namespace {

constexpr const char* MONTH_NAMES[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
// Both the JSON members to read and their column order, which must match SUMMARY_CSV_HEADER after
// its section and name columns.
constexpr const char* SIGNED_MEMBERS[] = {"sessions", "hours",    "gross_winnings",    "gross_losses",
                                          "net",      "expenses", "net_after_expenses"};

// Anything that is not a number, null included, becomes an empty cell, so the columns after it
// keep their places.
std::string number_cell(const Json& value) {
  return value.is_number() ? export_number_text(value.get<double>()) : std::string();
}

// `section` is written unescaped and must be a plain word; `name` may be a location or game and
// goes through csv_text_cell.
void signed_row(std::string& out, const char* section, const std::string& name, const Json& figures) {
  out += section;
  out += ',';
  out += csv_text_cell(name);
  for (const char* member : SIGNED_MEMBERS) {
    out += ',';
    out += number_cell(figures.at(member));
  }
  out += "\r\n";
}

void value_row(std::string& out, const char* name, const Json& value) {
  out += name;
  out += ',';
  out += value.is_string() ? csv_text_cell(value.get_ref<const std::string&>()) : number_cell(value);
  out += "\r\n";
}

}  // namespace

std::string year_summary_csv(const Json& summary) {
  std::string out = SUMMARY_CSV_HEADER;
  out += "\r\n";
  signed_row(out, "Year", std::to_string(summary.at("year").get<int64_t>()), summary);
  const Json& months = summary.at("months");
  // Months are named by position, the first being January. The bound of 12 keeps the index inside
  // MONTH_NAMES.
  for (size_t m = 0; m < months.size() && m < 12; ++m) signed_row(out, "Month", MONTH_NAMES[m], months[m]);
  for (const Json& row : summary.at("by_location")) signed_row(out, "Location", row.at("key").get<std::string>(), row);
  for (const Json& row : summary.at("by_game")) signed_row(out, "Game", row.at("key").get<std::string>(), row);

  // The leading CR LF makes the empty line, as the last row has already ended its own.
  out += "\r\nfigure,value\r\n";
  const Json& cash = summary.at("cash");
  value_row(out, "cash_sessions", cash.at("sessions"));
  value_row(out, "cash_hours", cash.at("hours"));
  value_row(out, "cash_profit", cash.at("profit"));
  value_row(out, "cash_hourly", cash.at("hourly"));
  const Json& tournaments = summary.at("tournaments");
  value_row(out, "tournament_sessions", tournaments.at("sessions"));
  value_row(out, "tournament_buy_ins", tournaments.at("buy_ins"));
  value_row(out, "tournament_cashes", tournaments.at("cashes"));
  value_row(out, "tournament_itm", tournaments.at("itm"));
  value_row(out, "tournament_profit", tournaments.at("profit"));
  value_row(out, "tournament_roi", tournaments.at("roi"));
  for (const char* which : {"biggest_win", "biggest_loss"}) {
    const Json& record = summary.at(which);
    std::string name = which;
    // Without a record both rows are still written, with empty cells, so the table has the same
    // rows for every year.
    value_row(out, which, record.is_null() ? Json(nullptr) : record.at("profit"));
    value_row(out, (name + "_date").c_str(), record.is_null() ? Json(nullptr) : record.at("date"));
  }
  return out;
}

}  // namespace varnio
