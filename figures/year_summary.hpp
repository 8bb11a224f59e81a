#pragma once
// One calendar year of the log in the figures a player needs for a yearly
// statement: sessions and hours, gross winnings and gross losses, net,
// expenses and net after expenses, per month, cash and tournaments apart, by
// location and by game, and the biggest win and loss. What each figure is:
// docs/reports.md.
#include <cstdint>
#include <string>

#include "base/json.hpp"

namespace varnio {

// The oldest and newest year a summary can be asked for (dates are stored
// with four-digit years).
constexpr int64_t FIRST_SUMMARY_YEAR = 1;
constexpr int64_t LAST_SUMMARY_YEAR = 9999;

// The summary of `year` (a whole number, or text holding one, 1 to 9999) for
// the records that also match the session filter (or null): a filter's dates
// narrow the year further. "years" lists every year of the log that holds a
// record, newest first, whatever the filter, for the page's year choice.
// Computed afresh in one connection and one pass over the year's records.
// Throws ValidationError for a bad year or filter, and on a database failure.
Json get_year_summary(const std::string& db_file, const Json& year, const Json& filter);

// A year as the summary and the diary take it (a whole number or text
// holding one, 1 to 9999); throws ValidationError otherwise.
int64_t read_summary_year(const Json& year);
// The stored dates of `year` are those from `first` up to, not including,
// `below`: a date begins with its four-digit year and a hyphen, and '.'
// follows '-', whether the month and day have one digit or two.
struct YearDates {
  std::string first, below;
};
YearDates year_dates(int64_t year);

}  // namespace varnio
