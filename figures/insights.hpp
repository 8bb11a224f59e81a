#pragma once
#include <string>

#include "base/json.hpp"

namespace varnio {

// How much of the results is skill and how much luck, for a session filter
// (or null): the spread of the cash win rate and what follows from it,
// tournament ROI with its interval, risk of ruin, drawdown, streaks, the
// largest wins and losses, and results by month, year, weekday, stake and
// location. Computed afresh from the log in one connection and one pass over
// the filtered records in chart order. Throws for a filter of the wrong kind
// or a database failure. Each figure and its formula: docs/insights.md.
Json get_insights(const std::string& db_file, const Json& filter);

}  // namespace varnio
