#pragma once
// Named date ranges for the filter (this month, last year, the last 30 days,
// ...) worked out from one day, and a period set against the one before it
// or the same period a year earlier.
#include <string>

#include "base/calendar.hpp"
#include "base/json.hpp"

namespace varnio {

// A range of whole days, both ends included.
struct Period {
  CivilDate start;
  CivilDate end;
};

// The presets for the day `today`, in the order the filter offers them:
// [{"key", "label", "start_date", "end_date"}], the dates as YYYY-MM-DD; the
// last, "all_time", has null for both. Calendar periods run from their first
// to their last day (this month ends on its last day, not today); the last
// 30 and 90 days end today and include it.
Json period_presets(const CivilDate& today);

// The period just before `p`: as many whole calendar months before it when
// `p` is whole months (from a 1st to a month's last day), otherwise as many
// days before it.
Period previous_period(const Period& p);
// `p` one year earlier; a 29 February becomes the 28th.
Period period_a_year_earlier(const Period& p);

// The figures of the filter's period (its start_date and end_date, both
// needed) and of the period it is compared with (`against`: "previous",
// the default, or "last_year"), in one connection, with the differences
// (current less earlier) of profit, hours, sessions, hourly, bb/100 and ROI.
// The filter's other members apply to both periods. Throws ValidationError
// for a filter without both dates, a date that is no calendar date, an end
// before the start or another `against`; and on a database failure.
Json get_period_comparison(const std::string& db_file, const Json& filter, const Json& against);

}  // namespace varnio
