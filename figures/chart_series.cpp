#include "figures/chart_series.hpp"

#include <algorithm>

#include "base/errors.hpp"
#include "base/values.hpp"
#include "figures/conversion.hpp"
#include "figures/too_large.hpp"
#include "store/db.hpp"
#include "store/records.hpp"

namespace varnio {

std::vector<size_t> reduce_series(const std::vector<double>& values, size_t columns) {
  const size_t n = values.size();
  std::vector<size_t> kept;
  if (columns == 0 || n <= 4 * columns) {
    kept.resize(n);
    for (size_t i = 0; i < n; ++i) kept[i] = i;
    return kept;
  }
  kept.reserve(4 * columns);
  for (size_t column = 0; column < columns; ++column) {
    // Run boundaries spread the remainder evenly; every run holds at least
    // four points here because n > 4 * columns.
    const size_t first = column * n / columns, last = (column + 1) * n / columns - 1;
    size_t lowest = first, highest = first;
    for (size_t i = first + 1; i <= last; ++i) {
      if (values[i] < values[lowest]) lowest = i;
      if (values[i] > values[highest]) highest = i;
    }
    size_t picks[] = {first, std::min(lowest, highest), std::max(lowest, highest), last};
    for (size_t pick : picks)
      if (kept.empty() || kept.back() < pick) kept.push_back(pick);
  }
  return kept;
}

Json get_chart_series(const std::string& db_file, const Json& filter_arg, const Json& columns_arg) {
  FilterSql filter = build_filter(filter_arg);
  int64_t columns = read_integer(columns_arg, "Chart width");
  if (columns < 1 || columns > MAX_CHART_COLUMNS)
    throw ValidationError("Chart width must be from 1 to " + std::to_string(MAX_CHART_COLUMNS) + " columns.");
  Connection conn = get_conn(db_file);
  Conversion conv(conn);

  // One pass for the line itself: record ids and rounded running totals.
  std::vector<int64_t> ids;
  std::vector<double> running_values;
  {
    Statement points = conn.prepare("SELECT id, " + conv.amount("cash_out-buy_in") + " FROM sessions WHERE " +
                                    filter.where + conv.kept() + " ORDER BY date ASC, id ASC");
    filter.bind_to(points);
    double running = 0;  // carried at full precision; only what is handed out is rounded
    while (points.step()) {
      running += points.real(1);
      ids.push_back(points.int64(0));
      running_values.push_back(round_to(running, 2));
    }
  }

  // Then the details of the points that are drawn, each looked up by id.
  std::vector<size_t> kept = reduce_series(running_values, static_cast<size_t>(columns));
  Json points = Json::array();
  points.get_ref<Json::array_t&>().reserve(kept.size());
  Statement detail = conn.prepare("SELECT " + conv.amount("cash_out-buy_in") + ", date, location, " +
                                  conv.amount("cash_out") + ", " + conv.amount("buy_in") + " FROM sessions WHERE id=?");
  for (size_t index : kept) {
    detail.reset();
    detail.bind(1, ids[index]);
    if (!detail.step()) continue;  // wiped since the first pass: the next read draws without it
    Json point = object_with_room(7);
    auto& members = point.get_ref<Json::object_t&>();
    members.emplace_back("index", static_cast<int64_t>(index));
    members.emplace_back("running", running_values[index]);
    members.emplace_back("profit", round_to(detail.real(0), 2));
    members.emplace_back("date", detail.json(1));
    members.emplace_back("location", detail.is_null(2) ? Json("") : detail.json(2));
    members.emplace_back("cash_out", round_to(detail.real(3), 2));
    members.emplace_back("buy_in", round_to(detail.real(4), 2));
    points.push_back(std::move(point));
  }
  Json series = Json::object();
  series["count"] = static_cast<int64_t>(ids.size());
  series["points"] = std::move(points);
  conv.note_sessions(filter, series);
  note_too_large(series);
  return series;
}

}  // namespace varnio
