#include "figures/stats.hpp"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "base/values.hpp"
#include "figures/conversion.hpp"
#include "figures/too_large.hpp"
#include "figures/group_order.hpp"

namespace varnio {

namespace {

Json rounded_or_null(const Statement& row, int col, int decimals) {
  if (row.is_null(col)) return nullptr;
  return round_to(row.real(col), decimals);
}

// The session with the highest (MAX) or lowest (MIN) profit; when several
// tie, the first the walk meets. NOT INDEXED for the same reason as the totals.
Json extreme_session(Connection& conn, const Conversion& conv, const FilterSql& filter, const char* function) {
  Statement query = conn.prepare(std::string("SELECT ") + function + "(" + conv.amount("cash_out-buy_in") +
                                 "), date, location FROM sessions NOT INDEXED WHERE " + filter.where + conv.kept());
  filter.bind_to(query);
  query.step();
  if (query.is_null(0)) return nullptr;
  return Json{{"profit", round_to(query.real(0), 2)},
              {"date", query.json(1)},
              {"location", query.is_null(2) ? Json("") : query.json(2)}};
}

// Every sum and count of the totals in one walk over the table. NOT INDEXED:
// through the date index a date filter would look each row up at random,
// which costs more than reading the table once, so a narrow filter would be
// slower than none. Each CASE keeps exactly the rows that the figure's own
// WHERE clause used to keep (sums and averages skip the NULLs of the others).
std::string totals_query(const Conversion& conv, const FilterSql& filter) {
  const std::string profit = conv.amount("cash_out-buy_in"), buy_in = conv.amount("buy_in");
  const std::string cash = "type='Cash'";
  const std::string cash_with_blinds = "type='Cash' AND big_blind IS NOT NULL AND hours IS NOT NULL";
  const std::string tournament = "type='Tournament'";
  return "SELECT COUNT(*), SUM(" + profit + "), "
         "COUNT(CASE WHEN " + cash + " THEN 1 END), "
         "SUM(CASE WHEN " + cash + " THEN " + profit + " END), "
         "SUM(CASE WHEN " + cash + " THEN hours END), "
         "SUM(CASE WHEN " + cash_with_blinds + " THEN (cash_out-buy_in)/big_blind END)"
         "/NULLIF(SUM(CASE WHEN " + cash_with_blinds + " THEN hours END)*" +
         std::to_string(DEFAULT_HANDS_PER_HOUR) + "/100,0), "
         "COUNT(CASE WHEN " + tournament + " THEN 1 END), "
         "SUM(CASE WHEN " + tournament + " THEN " + profit + " END), "
         "SUM(CASE WHEN " + tournament + " THEN " + buy_in + " END), "
         "COUNT(CASE WHEN cash_out>buy_in THEN 1 END), "
         "AVG(CASE WHEN " + cash + " THEN hours END) "
         "FROM sessions NOT INDEXED WHERE " + filter.where + conv.kept();
}

// A copy of `figures` with the members of `inserted` placed just before `before`.
Json with_members_before(const Json& figures, const char* before, Json inserted) {
  Json merged = object_with_room(figures.size() + inserted.size());
  for (auto& [key, value] : figures.items()) {
    if (key == before)
      for (auto& [k, v] : inserted.items()) merged[k] = std::move(v);
    merged[key] = value;
  }
  return merged;
}

}  // namespace

Json stats_totals(Connection& conn, const Conversion& conv, const FilterSql& filter) {
  Statement row = conn.prepare(totals_query(conv, filter));
  filter.bind_to(row);
  row.step();
  // A sum over no rows is null and reads as 0.
  const int64_t total_sessions = row.int64(0), cash_count = row.int64(2), tourn_count = row.int64(6);
  const double cash_profit = row.real(3), cash_hours = row.real(4);
  const double tourn_profit = row.real(7), tourn_buyins = row.real(8);
  Json avg_hours = nullptr;
  if (!row.is_null(10) && row.real(10) != 0.0) avg_hours = round_to(row.real(10), 1);

  Json totals = Json::object();
  totals["total_sessions"] = total_sessions;
  totals["total_profit"] = round_to(row.real(1), 2);
  totals["cash_count"] = cash_count;
  totals["cash_profit"] = round_to(cash_profit, 2);
  totals["cash_hourly"] = cash_hours > 0 ? Json(round_to(cash_profit / cash_hours, 2)) : Json(nullptr);
  totals["bb100"] = rounded_or_null(row, 5, 1);
  totals["tourn_count"] = tourn_count;
  totals["tourn_profit"] = round_to(tourn_profit, 2);
  totals["tourn_roi"] = tourn_buyins > 0 ? Json(round_to(tourn_profit / tourn_buyins * 100, 1)) : Json(nullptr);
  totals["tourn_avg_buyin"] =
      tourn_count > 0 ? Json(round_to(tourn_buyins / static_cast<double>(tourn_count), 2)) : Json(nullptr);
  totals["best_session"] = extreme_session(conn, conv, filter, "MAX");
  totals["worst_session"] = extreme_session(conn, conv, filter, "MIN");
  totals["win_count"] = row.int64(9);
  totals["avg_hours"] = std::move(avg_hours);
  return totals;
}

namespace {

// Walks the filtered records oldest first, handing `each` the running profit
// (rounded as handed out) and the row, whose chart point chart_point() reads.
// The last column is the row's factor into the player's currency, read once
// a row; a row without a rate (null) is left out.
template <class Each>
void for_each_chart_row(Connection& conn, const Conversion& conv, const FilterSql& filter, Each each) {
  Statement points = conn.prepare("SELECT cash_out-buy_in, date, location, cash_out, buy_in, " + conv.amount("1") +
                                  " FROM sessions WHERE " + filter.where + " ORDER BY date ASC, id ASC");
  filter.bind_to(points);
  double running = 0;  // carried at full precision; only what is handed out is rounded
  while (points.step()) {
    if (points.is_null(5)) continue;
    running += points.real(0) * points.real(5);
    each(round_to(running, 2), points);
  }
}

Json chart_point(const Statement& points) {
  const double rate = points.real(5);
  Json point = object_with_room(5);
  auto& members = point.get_ref<Json::object_t&>();
  members.emplace_back("profit", round_to(points.real(0) * rate, 2));
  members.emplace_back("date", points.json(1));
  members.emplace_back("location", points.is_null(2) ? Json("") : points.json(2));
  members.emplace_back("cash_out", round_to(points.real(3) * rate, 2));
  members.emplace_back("buy_in", round_to(points.real(4) * rate, 2));
  return point;
}

}  // namespace

ChartPoints stats_chart_points(Connection& conn, const Conversion& conv, const FilterSql& filter) {
  ChartPoints chart{Json::array(), Json::array()};
  for_each_chart_row(conn, conv, filter, [&](double running, const Statement& row) {
    chart.cumulative.push_back(running);
    chart.chart_meta.push_back(chart_point(row));
  });
  return chart;
}

Json stats_locations(Connection& conn, const Conversion& conv, const FilterSql& filter) {
  // One walk over the table, grouped here: GROUP BY would sort every row by
  // location first, which costs several times the walk itself.
  struct LocationFigures {
    int64_t count = 0;
    double profit = 0;
    int64_t wins = 0;
  };
  std::unordered_map<std::string, LocationFigures> by_name;
  // The last column is the row's factor into the player's currency (null: no rate, left out).
  Statement rows = conn.prepare("SELECT location, cash_out-buy_in, cash_out>buy_in, " + conv.amount("1") +
                                " FROM sessions NOT INDEXED WHERE " + filter.where +
                                " AND location IS NOT NULL AND location<>''");
  filter.bind_to(rows);
  while (rows.step()) {
    if (rows.is_null(3)) continue;
    LocationFigures& figures = by_name[rows.text(0)];
    figures.count += 1;
    figures.profit += rows.real(1) * rows.real(3);
    figures.wins += rows.int64(2);
  }

  // The location list in byte order, as SQLite's BINARY collation sorts text.
  std::vector<const std::string*> names;
  names.reserve(by_name.size());
  for (const auto& entry : by_name) names.push_back(&entry.first);
  std::sort(names.begin(), names.end(), [](auto* a, auto* b) { return *a < *b; });
  Json locations = Json::array();
  for (auto* name : names) locations.push_back(*name);
  Json location_stats = Json::array();
  for (auto* entry : by_profit_then_name(by_name, [](const LocationFigures& f) { return f.profit; }))
    location_stats.push_back(Json{{"name", entry->first},
                                  {"count", entry->second.count},
                                  {"profit", round_to(entry->second.profit, 2)},
                                  {"wins", entry->second.wins}});
  return Json{{"location_stats", std::move(location_stats)}, {"locations", std::move(locations)}};
}

Json stats_beside_totals(Connection& conn, const Conversion& conv, const FilterSql& filter) {
  const double hands_per_hour = read_hands_per_hour(conn);
  const std::string cash = "type='Cash'";
  const std::string cash_with_blinds = "type='Cash' AND big_blind IS NOT NULL AND hours IS NOT NULL";
  const std::string profit_sql = conv.amount("cash_out-buy_in"), expenses_sql = conv.amount("expenses");
  // NOT INDEXED for the reason the totals give.
  Statement row = conn.prepare(
      "SELECT SUM(CASE WHEN " + cash_with_blinds + " THEN (cash_out-buy_in)/big_blind END), "
      "SUM(CASE WHEN " + cash_with_blinds + " THEN hours END), "
      "SUM(" + profit_sql + "), SUM(" + expenses_sql + "), "
      "SUM(CASE WHEN " + cash + " THEN " + profit_sql + " END), SUM(CASE WHEN " + cash + " THEN " + expenses_sql +
      " END), "
      "SUM(CASE WHEN " + cash + " THEN hours END) "
      "FROM sessions NOT INDEXED WHERE " + filter.where + conv.kept());
  filter.bind_to(row);
  row.step();
  // A sum over no rows is null and reads as 0.
  const double big_blinds = row.real(0), blind_hours = row.real(1);
  const double profit = row.real(2), expenses = row.real(3);
  const double cash_profit = row.real(4), cash_expenses = row.real(5), cash_hours = row.real(6);
  Json beside = object_with_room(5);
  beside["hands_per_hour"] = hands_per_hour;
  beside["bb100_at_hands_per_hour"] =
      blind_hours > 0 ? Json(round_to(big_blinds / (blind_hours * hands_per_hour / 100), 1)) : Json(nullptr);
  beside["expenses"] = round_to(expenses, 2);
  beside["net"] = round_to(profit - expenses, 2);
  beside["cash_net_hourly"] =
      cash_hours > 0 ? Json(round_to((cash_profit - cash_expenses) / cash_hours, 2)) : Json(nullptr);
  return beside;
}

Json get_figures(const std::string& db_file, const Json& filter_arg) {
  FilterSql filter = build_filter(filter_arg);
  Connection conn = get_conn(db_file);
  Conversion conv(conn);
  Json figures = stats_totals(conn, conv, filter);
  Json locations = stats_locations(conn, conv, build_filter(nullptr));
  for (auto& [key, value] : locations.items()) figures[key] = std::move(value);
  Json beside = stats_beside_totals(conn, conv, filter);
  for (auto& [key, value] : beside.items()) figures[key] = std::move(value);
  conv.note_sessions(filter, figures);
  note_too_large(figures);
  return figures;
}

Json get_location_figures(const std::string& db_file, const Json& filter_arg) {
  FilterSql filter = build_filter(filter_arg);
  Connection conn = get_conn(db_file);
  Conversion conv(conn);
  Json figures = stats_locations(conn, conv, filter);
  conv.note_sessions(filter, figures);
  note_too_large(figures);
  return figures;
}

Json get_stats(const std::string& db_file, const Json& filter_arg) {
  FilterSql filter = build_filter(filter_arg);
  Connection conn = get_conn(db_file);
  Conversion conv(conn);
  ChartPoints chart = stats_chart_points(conn, conv, filter);
  Json series = Json::object();  // filled member by member: a brace list would copy the arrays
  series["cumulative"] = std::move(chart.cumulative);
  series["chart_meta"] = std::move(chart.chart_meta);
  Json stats = with_members_before(stats_totals(conn, conv, filter), "best_session", std::move(series));
  Json locations = stats_locations(conn, conv, build_filter(nullptr));
  for (auto& [key, value] : locations.items()) stats[key] = std::move(value);
  conv.note_sessions(filter, stats);
  note_too_large(stats);
  return stats;
}

void write_stats(const std::string& db_file, const Json& filter_arg, JsonStream& out) {
  FilterSql filter = build_filter(filter_arg);
  Connection conn = get_conn(db_file);
  // The small parts first; then the object in get_stats' member order, the
  // two series written while the records are walked, once for each series.
  Conversion conv(conn);
  Json totals = stats_totals(conn, conv, filter);
  Json locations = stats_locations(conn, conv, build_filter(nullptr));
  conv.note_sessions(filter, locations);
  out.text("{");
  bool first = true;
  auto member = [&](const std::string& name) {
    if (!first) out.text(",");
    first = false;
    out.key(name);
  };
  // What get_stats would name in "too_large", gathered while writing.
  TooLargeFigures too_large;
  for (auto& [key, value] : totals.items()) {
    if (key == "best_session") {
      member("cumulative");
      {
        JsonArrayWriter cumulative(out);
        size_t at = 0;
        for_each_chart_row(conn, conv, filter, [&](double running, const Statement&) {
          too_large.look(running, "cumulative", at++);
          cumulative.element(running);
        });
      }
      member("chart_meta");
      JsonArrayWriter chart_meta(out);
      size_t at = 0;
      for_each_chart_row(conn, conv, filter, [&](double, const Statement& row) {
        Json point = chart_point(row);
        too_large.look(point, "chart_meta", at++);
        chart_meta.element(point);
      });
    }
    too_large.look(value, key);
    member(key);
    out.value(value);
  }
  for (auto& [key, value] : locations.items()) {
    too_large.look(value, key);
    member(key);
    out.value(value);
  }
  if (too_large.any()) {
    member("too_large");
    out.value(too_large.member());
  }
  out.text("}");
}

}  // namespace varnio
