#pragma once
// The figures of the page, computed afresh from the log for a session filter
// (or null). Each read throws for a filter of the wrong kind or a database
// failure.
#include <string>

#include "base/json.hpp"
#include "base/json_stream.hpp"
#include "figures/conversion.hpp"
#include "store/db.hpp"
#include "store/hands_per_hour.hpp"
#include "store/records.hpp"

namespace varnio {

// Every figure the page shows, including the running-profit series with one
// point per record ("cumulative" and "chart_meta"), computed afresh from the
// log for a session filter (or null). Throws for a filter of the wrong kind or
// a database failure.
Json get_stats(const std::string& db_file, const Json& filter);
// The same object written to `out` while the records are read: its size in
// memory does not grow with the log.
void write_stats(const std::string& db_file, const Json& filter, JsonStream& out);

// The same object without "cumulative" and "chart_meta": what the cards and the
// location table show, at a size that does not grow with the log. After those
// members come the ones of stats_beside_totals.
Json get_figures(const std::string& db_file, const Json& filter);

// "location_stats" and "locations" of the records in the filter (get_stats and
// get_figures always list every location of the log).
Json get_location_figures(const std::string& db_file, const Json& filter);

// The parts the reads are made of, each amount through `conv`.
// Totals, rates and extremes of the filtered records, in the order get_stats
// hands them out (the chart members go in before "best_session").
Json stats_totals(Connection& conn, const Conversion& conv, const FilterSql& filter);
// The running-profit series of the filtered records, oldest first.
struct ChartPoints {
  Json cumulative;
  Json chart_meta;
};
ChartPoints stats_chart_points(Connection& conn, const Conversion& conv, const FilterSql& filter);
// "location_stats" and "locations" of the records in `filter`.
Json stats_locations(Connection& conn, const Conversion& conv, const FilterSql& filter);
// What the cards show beside the totals, for the records in `filter`:
//   "hands_per_hour"           the local setting,
//   "bb100_at_hands_per_hour"  bb100 reckoned at that setting (bb100 itself
//                              stays at DEFAULT_HANDS_PER_HOUR), 1 decimal,
//   "expenses"                 Σ expenses (none counts as 0), 2 decimals,
//   "net"                      Σ profit − Σ expenses, 2 decimals,
//   "cash_net_hourly"          (cash profit − cash expenses) / cash hours, the
//                              cash_hourly after expenses, 2 decimals.
Json stats_beside_totals(Connection& conn, const Conversion& conv, const FilterSql& filter);

}  // namespace varnio
