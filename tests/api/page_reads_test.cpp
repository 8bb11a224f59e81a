// The reads the page uses at any log size: a stretch of the list, the figures
// without the series, and the running-profit series reduced to a chart width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "figures/chart_series.hpp"
#include "store/records.hpp"
#include "tests/support/local_device.hpp"

using namespace varnio;
using varnio::testing::LocalDevice;

namespace {

// A log with ties on dates, deleted records, both types and fractional amounts.
void fill(LocalDevice& d, int records) {
  // Dates repeat every 12 records: the month follows i % 12 and the day takes only 1, 8, 15 or 22,
  // following i % 4. Records 0, 12 and 24 all fall on 2024-01-01, which gives the ties that make
  // list order matter. Every third record is a tournament and every fourth has no location.
  for (int i = 0; i < records; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "2024-%02d-%02d", 1 + i % 12, 1 + (i * 7) % 28);
    bool cash = i % 3 != 0;
    // Multiples of 0.55 give profits with cents: for i = 1, 37 * 0.55 = 20.35 against a buy-in of
    // 11 leaves 9.35.
    Json fields{{"type", cash ? "Cash" : "Tournament"}, {"buy_in", 10 + i % 7}, {"cash_out", (i * 37 % 50) * 0.55},
                {"date", date}, {"location", i % 4 ? "Aria" : ""}};
    if (cash) fields["hours"] = 1 + i % 5;
    if (cash && i % 2) fields["big_blind"] = 2;
    ASSERT_EQ(d.call("add_session", Json::array({fields})), ok_result());
  }
  // Ids count from 1 in the order added, so this needs a fresh device and at least 18 records; 40
  // added leave 37. A failed ASSERT leaves only this helper, not the test that called it.
  for (int id : {3, 17, 18}) ASSERT_EQ(d.call("delete_session", Json::array({id})), ok_result());
}

// Null means no filter. The last one starts after every date fill() writes, so each loop over
// these also covers an empty result.
const Json FILTERS[] = {nullptr,
                        Json{{"type", "Cash"}},
                        Json{{"start_date", "2024-03-01"}, {"end_date", "2024-06-30"}},
                        Json{{"location", "Aria"}, {"type", "Tournament"}},
                        Json{{"start_date", "2031-01-01"}}};

// Members get_figures has and get_stats lacks. A member added to get_figures alone must be listed
// here, or the comparison of the two fails.
const std::set<std::string> BESIDE_TOTALS = {"hands_per_hour", "bb100_at_hands_per_hour", "expenses", "net",
                                             "cash_net_hourly"};

}  // namespace

TEST(SessionsPage, StretchesJoinUpToTheWholeListInItsOrder) {
  LocalDevice d;
  fill(d, 40);
  for (const Json& filter : FILTERS) {
    Json all = d.call("get_sessions", Json::array({filter}));
    Json joined = Json::array();
    // Running to size + 7 always asks for one stretch at or past the end. With 37 records the
    // offsets go 0, 7 ... 35, 42: the one at 35 brings two records and the one at 42 none.
    for (int offset = 0; offset < static_cast<int>(all.size()) + 7; offset += 7) {
      Json page = d.call("get_sessions_page", Json::array({filter, offset, 7}));
      // The total counts the whole filtered list, whatever the stretch holds, so it stays right
      // past the end too.
      EXPECT_EQ(page["total"], all.size()) << filter;
      for (const Json& r : page["records"]) joined.push_back(r);
    }
    EXPECT_EQ(joined, all) << filter;
  }
  Json past_end = d.call("get_sessions_page", Json::array({nullptr, 1000, 5}));
  EXPECT_EQ(past_end, (Json{{"total", 37}, {"records", Json::array()}}));
}

TEST(SessionsPage, RefusesBadStretches) {
  LocalDevice d;
  // In turn: an offset below zero, an empty stretch, one over the largest limit, an offset that is
  // no number, and a filter that is not an object.
  const Json bad[] = {Json::array({nullptr, -1, 10}), Json::array({nullptr, 0, 0}),
                      Json::array({nullptr, 0, MAX_PAGE_LIMIT + 1}), Json::array({nullptr, "x", 10}),
                      Json::array({"Cash", 0, 10})};
  for (const Json& args : bad)
    EXPECT_THROW(d.call("get_sessions_page", args), std::exception) << args;
}

TEST(Figures, AreTheStatisticsWithoutTheSeries) {
  LocalDevice d;
  fill(d, 60);
  for (const Json& filter : FILTERS) {
    Json stats = d.call("get_stats", Json::array({filter}));
    stats.erase("cumulative");
    stats.erase("chart_meta");
    Json figures = d.call("get_figures", Json::array({filter}));
    // The members beside the totals come after every member get_stats has.
    Json shared = Json::object();
    for (auto& [key, value] : figures.items())
      if (!BESIDE_TOTALS.count(key)) shared[key] = value;
    // Equal in both directions: a member get_figures lost and one it gained unlisted both fail
    // here.
    EXPECT_EQ(shared, stats) << filter;
  }
  EXPECT_THROW(d.call("get_figures", Json::array({"Cash"})), std::exception);
}

TEST(ChartSeries, UnreducedItIsTheStatisticsSeries) {
  LocalDevice d;
  fill(d, 60);
  for (const Json& filter : FILTERS) {
    Json stats = d.call("get_stats", Json::array({filter}));
    // 800 columns are far more than the 57 records left need, so nothing is reduced.
    Json series = d.call("get_chart_series", Json::array({filter, 800}));
    ASSERT_EQ(series["count"], stats["cumulative"].size()) << filter;
    // Stops on a size mismatch, because the loop uses one index for both series.
    ASSERT_EQ(series["points"].size(), stats["cumulative"].size()) << filter;
    for (size_t i = 0; i < series["points"].size(); ++i) {
      Json point = series["points"][i];
      EXPECT_EQ(point["index"], i);
      EXPECT_EQ(point["running"], stats["cumulative"][i]);
      point.erase("index");
      point.erase("running");
      // With index and running taken out, the rest of the point must be exactly the chart_meta
      // entry, with nothing added.
      EXPECT_EQ(point, stats["chart_meta"][i]);
    }
  }
}

TEST(ChartSeries, ReducedPointsCarryTheirOwnDetails) {
  LocalDevice d;
  fill(d, 200);
  Json stats = d.call("get_stats", Json::array({nullptr}));
  Json series = d.call("get_chart_series", Json::array({nullptr, 10}));
  // The count is the length of the full series, 200 less the 3 deleted, not the number of points
  // sent.
  EXPECT_EQ(series["count"], 197);
  // Ten columns keep at most four points each: first, last, lowest and highest. Each holds 19 or
  // 20 records, so its first and last differ and at least 20 points remain.
  ASSERT_LE(series["points"].size(), 40u);
  ASSERT_GE(series["points"].size(), 20u);
  for (const Json& point : series["points"]) {
    // The index is a place in the full series, not among the reduced points, so it is what finds
    // the matching details.
    size_t i = point["index"].get<size_t>();
    EXPECT_EQ(point["running"], stats["cumulative"][i]);
    EXPECT_EQ(point["date"], stats["chart_meta"][i]["date"]);
    EXPECT_EQ(point["profit"], stats["chart_meta"][i]["profit"]);
  }
  for (const Json& width : Json::array({0, MAX_CHART_COLUMNS + 1, "wide"}))
    EXPECT_THROW(d.call("get_chart_series", Json::array({nullptr, width})), std::exception) << width;
}

TEST(ReduceSeries, SmallSeriesComeBackWhole) {
  // Up to four points per column nothing is dropped, and 40 is exactly 4 * 10. The values are all
  // equal, so a reduction would keep just the ends of each column and show up against the full
  // list.
  for (size_t n : {0u, 1u, 5u, 40u}) {
    std::vector<double> values(n, 1.0);
    std::vector<size_t> all(n);
    for (size_t i = 0; i < n; ++i) all[i] = i;
    EXPECT_EQ(reduce_series(values, 10), all) << n;
  }
}

TEST(ReduceSeries, KeepsEachColumnsFirstLastLowestAndHighest) {
  // Two columns of five: a dip and a peak inside each.
  const std::vector<double> values = {0, -5, 3, 1, 2, 2, 9, -1, 4, 4};
  // Indexes 0 to 4 keep first 0, lowest 1 (-5), highest 2 (3) and last 4; indexes 5 to 9 keep
  // first 5, highest 6 (9), lowest 7 (-1) and last 9. Only 3 and 8 go, and the result is in index
  // order, not in order of role.
  EXPECT_EQ(reduce_series(values, 2), (std::vector<size_t>{0, 1, 2, 4, 5, 6, 7, 9}));
  // Ties keep the earliest; a run whose first point is also its extreme keeps it once.
  EXPECT_EQ(reduce_series({7, 7, 7, 7, 7, 7, 7, 7, 7}, 2), (std::vector<size_t>{0, 3, 4, 8}));
}

TEST(ReduceSeries, ALongWalkKeepsItsShapeInFewPoints) {
  // A random walk of 100,000 steps on 700 columns.
  std::vector<double> values;
  double v = 0;
  uint32_t seed = 12345;
  for (int i = 0; i < 100000; ++i) {
    // Unsigned arithmetic wraps by definition, so the fixed seed gives the same walk on every run
    // and platform.
    seed = seed * 1664525u + 1013904223u;
    // The upper 16 bits divided by 65536 lie in [0, 1), so each step lies in [-0.5, 0.5).
    v += static_cast<double>(seed >> 16) / 65536.0 - 0.5;
    values.push_back(v);
  }
  const size_t columns = 700;
  std::vector<size_t> kept = reduce_series(values, columns);
  EXPECT_LE(kept.size(), 4 * columns);
  EXPECT_EQ(kept.front(), 0u);
  EXPECT_EQ(kept.back(), values.size() - 1);
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
  // Looking at neighbours finds every repeat only because the indexes are sorted; the binary
  // search below relies on that too.
  EXPECT_EQ(std::adjacent_find(kept.begin(), kept.end()), kept.end()) << "no index twice";
  // The whole range and every column's range survive: the drawn line spans
  // exactly what the full line spans on each pixel column.
  auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  auto has = [&](size_t i) { return std::binary_search(kept.begin(), kept.end(), i); };
  EXPECT_TRUE(has(static_cast<size_t>(lo - values.begin())));
  EXPECT_TRUE(has(static_cast<size_t>(hi - values.begin())));
  for (size_t column = 0; column < columns; ++column) {
    // Must split the series just as reduce_series does. Integer division makes each end the next
    // column's start, so there are no gaps: column 0 is 0 to 141, column 1 is 142 to 284, and
    // widths vary between 142 and 143.
    size_t first = column * values.size() / columns, end = (column + 1) * values.size() / columns;
    // The kept range starts inside out, so a column with no kept point fails the comparison
    // instead of passing by accident.
    double full_lo = values[first], full_hi = values[first], kept_lo = INFINITY, kept_hi = -INFINITY;
    for (size_t i = first; i < end; ++i) {
      full_lo = std::min(full_lo, values[i]);
      full_hi = std::max(full_hi, values[i]);
      if (has(i)) kept_lo = std::min(kept_lo, values[i]), kept_hi = std::max(kept_hi, values[i]);
    }
    // Exact comparison is right here, since both sides are picked from the same stored values and
    // nothing is computed.
    ASSERT_EQ(kept_lo, full_lo) << column;
    ASSERT_EQ(kept_hi, full_hi) << column;
    ASSERT_TRUE(has(first) && has(end - 1)) << column;
  }
}

TEST(LocationFigures, FollowTheFilterWhileTheFiguresKeepEveryLocation) {
  LocalDevice d;
  fill(d, 60);
  Json all = d.call("get_figures", Json::array({nullptr}));
  EXPECT_EQ(d.call("get_location_figures", Json::array({nullptr})),
            (Json{{"location_stats", all["location_stats"]}, {"locations", all["locations"]}}));
  for (const Json& filter : FILTERS) {
    // Worked out from the filtered list itself.
    int64_t count = 0, wins = 0;
    double profit = 0;
    for (const Json& r : d.call("get_sessions", Json::array({filter}))) {
      // Records without a location form no group of their own, so they are left out of the
      // expected figures.
      if (r["location"] != "Aria") continue;
      double p = r["cash_out"].get<double>() - r["buy_in"].get<double>();
      count += 1;
      // Breaking even is not a win.
      wins += p > 0;
      profit += p;
    }
    // Rounded once, after summing, because cents added as doubles drift. When nothing matches, the
    // list is empty rather than holding Aria with zeros.
    Json expected = count ? Json::array({Json{{"name", "Aria"}, {"count", count}, {"profit", std::round(profit * 100) / 100},
                                              {"wins", wins}}})
                          : Json::array();
    Json located = d.call("get_location_figures", Json::array({filter}));
    EXPECT_EQ(located["location_stats"], expected) << filter;
    EXPECT_EQ(located["locations"], count ? Json::array({"Aria"}) : Json::array()) << filter;
    // get_figures itself is unchanged: every location whatever the filter.
    EXPECT_EQ(d.call("get_figures", Json::array({filter}))["location_stats"], all["location_stats"]) << filter;
  }
  EXPECT_THROW(d.call("get_location_figures", Json::array({"Cash"})), std::exception);
}

TEST(Figures, BesideTheTotalsBb100AtTheSettingAndTheNetAfterExpenses) {
  LocalDevice d;
  // Cash: +100 over 2 h at blind 2 (+50 bb) with 30 expenses; −50 over 1 h at
  // blind 2 (−25 bb); +70 over 1 h without a blind. A tournament −100 with 20
  // expenses.
  const Json records[] = {
      Json{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 200}, {"hours", 2}, {"big_blind", 2}, {"expenses", 30},
           {"date", "2024-01-01"}},
      Json{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 50}, {"hours", 1}, {"big_blind", 2}, {"date", "2024-01-02"}},
      Json{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 170}, {"hours", 1}, {"date", "2024-01-03"}},
      Json{{"type", "Tournament"}, {"buy_in", 100}, {"cash_out", 0}, {"expenses", 20}, {"date", "2024-01-04"}},
  };
  for (const Json& r : records) ASSERT_EQ(d.call("add_session", Json::array({r})), ok_result());

  struct Case {
    double hands_per_hour;
    Json filter;
    // The +70 session has no blind, so its hour is left out of bb/100 (3 h) but counts in the
    // hourly figure (4 h). Net over everything is 100 - 50 + 70 - 100 = 20, less 50 expenses, so
    // -30; the tournament alone gives -100 - 20 = -120. Without cash sessions the two cash rates
    // are null, not 0.
    Json expected;
  };
  // bb/100: 25 bb over 3 h; at 25 hands an hour 75 hands → 33.3, at 50 → 16.7.
  // Hourly after expenses: (120 − 30) / 4 h = 22.5.
  const Case cases[] = {
      {25, nullptr,
       Json{{"hands_per_hour", 25.0}, {"bb100_at_hands_per_hour", 33.3}, {"expenses", 50.0}, {"net", -30.0},
            {"cash_net_hourly", 22.5}}},
      {50, nullptr,
       Json{{"hands_per_hour", 50.0}, {"bb100_at_hands_per_hour", 16.7}, {"expenses", 50.0}, {"net", -30.0},
            {"cash_net_hourly", 22.5}}},
      {50, Json{{"type", "Tournament"}},
       Json{{"hands_per_hour", 50.0}, {"bb100_at_hands_per_hour", nullptr}, {"expenses", 20.0}, {"net", -120.0},
            {"cash_net_hourly", nullptr}}},
  };
  for (const Case& c : cases) {
    // The setting stays on the device between cases, so each case sets its own before reading.
    ASSERT_EQ(d.call("set_hands_per_hour", Json::array({c.hands_per_hour}))["ok"], true);
    Json figures = d.call("get_figures", Json::array({c.filter}));
    Json beside = Json::object();
    // Picks out just the expected members, so the rest of the figures do not matter here.
    for (auto& [key, value] : c.expected.items()) beside[key] = figures[key];
    EXPECT_EQ(beside, c.expected) << c.hands_per_hour << " " << c.filter;
    // The card's own bb100 keeps its 25 hands an hour; the insights table uses the setting.
    if (c.filter.is_null()) {
      // The case at 50 hands an hour tells the two apart: this stays 33.3 while the figure at the
      // setting drops to 16.7.
      EXPECT_EQ(figures["bb100"], 33.3);
      EXPECT_EQ(d.call("get_insights", Json::array({nullptr}))["by_stake"][0]["bb100"], figures["bb100_at_hands_per_hour"]);
    }
  }
}
