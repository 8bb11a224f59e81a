#pragma once
// The running-profit series cut down to what a chart of a given width can
// show, so that the page never holds one point per record.
#include <cstddef>
#include <string>
#include <vector>

#include "base/json.hpp"

namespace varnio {

// The indices, ascending, of the points of `values` that draw the same line on
// `columns` pixel columns: the values are split into `columns` runs of
// consecutive points, and each run keeps its first, lowest, highest and last
// point (ties: the earliest). A series of at most four points per column comes
// back whole. `columns` must be at least 1.
std::vector<size_t> reduce_series(const std::vector<double>& values, size_t columns);

// The filtered records' running profit, oldest first (as get_stats orders
// "cumulative"), reduced for `columns` pixel columns:
//   {"count": records in the filter,
//    "points": [{"index": position among them from 0, "running", "profit",
//                "date", "location", "cash_out", "buy_in"}, ...]}
// with the same rounding as get_stats. Throws for a bad filter or a width that
// is not a whole number from 1 to MAX_CHART_COLUMNS.
constexpr int64_t MAX_CHART_COLUMNS = 20000;
Json get_chart_series(const std::string& db_file, const Json& filter, const Json& columns);

}  // namespace varnio
