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

}  // namespace varnio
