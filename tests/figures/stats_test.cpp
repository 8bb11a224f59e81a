// The statistics object, figure by figure.
#include <gtest/gtest.h>

#include "tests/support/add_record.hpp"
#include "tests/support/local_device.hpp"

using namespace varnio;
using varnio::testing::add;
using varnio::testing::LocalDevice;

namespace {
// Wraps the filter as the call's only argument; null, the default, asks for the whole log. Each
// use calls the device again, so a test can add records between two reads.
Json stats(LocalDevice& d, const Json& filter = nullptr) { return d.call("get_stats", Json::array({filter})); }
}  // namespace

TEST(Stats, EmptyLogMembersInOrder) {
  LocalDevice d;
  Json s = stats(d);
  std::vector<std::string> keys;
  for (auto& [k, v] : s.items()) keys.push_back(k);
  // Comparing whole vectors pins the order too: a member added, dropped or moved fails here.
  EXPECT_EQ(keys, (std::vector<std::string>{"total_sessions", "total_profit", "cash_count", "cash_profit",
                                            "cash_hourly", "bb100", "tourn_count", "tourn_profit", "tourn_roi",
                                            "tourn_avg_buyin", "cumulative", "chart_meta", "best_session",
                                            "worst_session", "win_count", "avg_hours", "location_stats",
                                            "locations"}));
  for (const char* zero : {"total_sessions", "total_profit", "cash_count", "cash_profit", "tourn_count",
                           "tourn_profit", "win_count"})
    EXPECT_EQ(s[zero], 0) << zero;
  // Averages, rates and single sessions have nothing to stand on in an empty log, so they are
  // null, while counts and sums above are 0.
  for (const char* null : {"cash_hourly", "bb100", "tourn_roi", "tourn_avg_buyin", "best_session", "worst_session",
                           "avg_hours"})
    EXPECT_TRUE(s[null].is_null()) << null;
  for (const char* empty : {"cumulative", "chart_meta", "location_stats", "locations"})
    EXPECT_EQ(s[empty], Json::array()) << empty;
  // Json compares 0 and 0.0 as equal, so the loop above would let a floating-point count through;
  // this line does not.
  EXPECT_TRUE(s["total_sessions"].is_number_integer());
}

TEST(Stats, CashFigures) {
  LocalDevice d;
  add(d, "Cash", 100, 150, "2024-01-01", {{"hours", 2}});
  add(d, "Cash", 100, 80, "2024-01-02", {{"hours", 3}});
  add(d, "Cash", 100, 110, "2024-01-03");
  Json s = stats(d);
  EXPECT_EQ(s["cash_profit"], 40.0);
  // The session without hours still brings its profit: (50 - 20 + 10) / (2 + 3) = 8. Leaving it
  // out would give 30 / 5 = 6.
  EXPECT_EQ(s["cash_hourly"], 8.0);
  // Only sessions with hours are averaged: 5 / 2, not 5 / 3.
  EXPECT_EQ(s["avg_hours"], 2.5);
  EXPECT_EQ(s["win_count"], 2);
  EXPECT_EQ(s["tourn_count"], 0);
  EXPECT_TRUE(s["tourn_roi"].is_null());
}

TEST(Stats, BigBlindsPer100) {
  LocalDevice d;
  add(d, "Cash", 100, 300, "2024-01-01", {{"big_blind", 2}, {"hours", 4}});
  // A profit of 200 is 100 big blinds; 4 hours at 25 hands an hour are 100 hands, hence 100 per
  // hundred.
  EXPECT_EQ(stats(d)["bb100"], 100.0);
  // A zero big blind adds nothing above the line while its hours still count below it.
  add(d, "Cash", 100, 150, "2024-01-02", {{"big_blind", "0"}, {"hours", 4}});
  // Still 100 big blinds, now over 8 hours or 200 hands.
  EXPECT_EQ(stats(d)["bb100"], 50.0);
}

TEST(Stats, TournamentFigures) {
  LocalDevice d;
  add(d, "Tournament", 10, 0, "2024-01-01");
  add(d, "Tournament", 20, 50, "2024-01-02");
  Json s = stats(d);
  EXPECT_EQ(s["tourn_profit"], 20.0);
  // Profit -10 + 30 = 20 on buy-ins of 30 is 66.67 percent, kept to one decimal.
  EXPECT_EQ(s["tourn_roi"], 66.7);
  EXPECT_EQ(s["tourn_avg_buyin"], 15.0);
  Json cash_only = stats(d, {{"type", "Tournament"}});
  EXPECT_EQ(cash_only["cash_count"], 0);
  EXPECT_TRUE(cash_only["cash_hourly"].is_null());

  LocalDevice free_rolls;
  add(free_rolls, "Tournament", 0, 5, "2024-01-01");
  Json f = stats(free_rolls);
  // The return divides by the buy-ins, here 0, so it is null; the average divides by the one
  // tournament and stays 0.0.
  EXPECT_TRUE(f["tourn_roi"].is_null());
  EXPECT_EQ(f["tourn_avg_buyin"], 0.0);
}

TEST(Stats, OtherTypesZeroHoursTombstonesAndLocations) {
  LocalDevice d;
  add(d, "cash", 10, 30, "2024-01-01", {{"location", "casino"}});
  add(d, "Cash", 10, 10, "2024-01-02", {{"hours", 0}, {"location", "Casino"}});
  add(d, "Cash", 10, 0, "2024-01-03", {{"hours", "0"}});
  add(d, "Cash", 10, 1000, "2024-01-04", {{"location", "Gone"}});
  // Relies on ids counting up from 1 in a fresh log: 4 is the "Gone" record, whose +990 would
  // otherwise be the best session.
  ASSERT_EQ(d.call("delete_session", Json::array({4})), ok_result());
  Json s = stats(d);
  EXPECT_EQ(s["total_sessions"], 3);
  // The lower-case type still counts in the totals: 20 + 0 - 10.
  EXPECT_EQ(s["total_profit"], 10.0);
  EXPECT_EQ(s["cash_count"], 2) << "lower-case cash is not a cash game";
  EXPECT_EQ(s["win_count"], 1) << "equal buy-in and cash-out is no win";
  // Hours of 0, as a number or as text, count as no hours at all.
  EXPECT_TRUE(s["avg_hours"].is_null());
  EXPECT_TRUE(s["cash_hourly"].is_null());
  EXPECT_EQ(s["best_session"], (Json{{"profit", 20.0}, {"date", "2024-01-01"}, {"location", "casino"}}));
  EXPECT_EQ(s["worst_session"], (Json{{"profit", -10.0}, {"date", "2024-01-03"}, {"location", ""}}));
  // Names differing only in case stay apart, upper case first; the deleted record's place and the
  // empty one are not listed.
  EXPECT_EQ(s["locations"], (Json::array({"Casino", "casino"})));
  EXPECT_EQ(s["location_stats"],
            (Json::array({Json{{"name", "casino"}, {"count", 1}, {"profit", 20.0}, {"wins", 1}},
                          Json{{"name", "Casino"}, {"count", 1}, {"profit", 0.0}, {"wins", 0}}})));

  // A filter that matches nothing still lists every location.
  Json none = stats(d, {{"start_date", "2030-01-01"}});
  EXPECT_EQ(none["total_sessions"], 0);
  EXPECT_TRUE(none["best_session"].is_null());
  EXPECT_EQ(none["locations"], s["locations"]);
  // The figures per location stay those of the whole log as well, although the session count drops
  // to 0.
  EXPECT_EQ(none["location_stats"], s["location_stats"]);
}

TEST(Stats, RunningProfitKeepsFullPrecisionAndChartOrder) {
  LocalDevice d;
  add(d, "Cash", 0, 0.004, "2024-01-02");
  add(d, "Cash", 0, 0.004, "2024-01-01", {{"location", "B"}});
  add(d, "Cash", 0, 0.004, "2024-01-02");
  Json s = stats(d);
  // The running sums are 0.004, 0.008 and 0.012, rounded only on output. Rounding each step would
  // leave all three at 0.0.
  EXPECT_EQ(s["cumulative"], (Json::array({0.0, 0.01, 0.01})));
  ASSERT_EQ(s["chart_meta"].size(), 3u);
  // The record added second comes first because its date is earlier.
  EXPECT_EQ(s["chart_meta"][0], (Json{{"profit", 0.0}, {"date", "2024-01-01"}, {"location", "B"},
                                      {"cash_out", 0.0}, {"buy_in", 0.0}}));
  EXPECT_EQ(s["chart_meta"][1]["location"], "");
}

TEST(Stats, RoundsHalfEvenOnTheExactValue) {
  LocalDevice d;
  add(d, "Cash", 0, 0.125, "2024-01-01");
  // 0.125 is exact in binary, so this is a true tie and goes to the even digit.
  EXPECT_EQ(stats(d)["total_profit"], 0.12);
  LocalDevice e;
  add(e, "Cash", 0, 2.675, "2024-01-01");
  // The nearest double to 2.675 lies just below it, so it rounds down. Multiplying by 100 first
  // would give 267.5 and end at 2.68.
  EXPECT_EQ(stats(e)["total_profit"], 2.67);
  EXPECT_EQ(stats(e)["chart_meta"][0]["cash_out"], 2.67);
}

TEST(Stats, BadFilterFailsTheCall) {
  LocalDevice d;
  EXPECT_THROW(stats(d, Json("Cash")), std::exception);
  EXPECT_THROW(stats(d, Json::array({1})), std::exception);
  // Unlike text or a list, false is accepted as a filter.
  EXPECT_EQ(stats(d, Json(false))["total_sessions"], 0);
}

// Only cash games' hours divide the cash profit: beside a 3-hour tournament, a
// cash +50 over 2 hours is 25 an hour, in the statistics and in the insights.
// Filtered to tournaments there is no cash hourly at all (null, not 0).
TEST(Stats, CashHourlyCountsOnlyCashHoursFilteredOrNot) {
  LocalDevice d;
  add(d, "Cash", 100, 150, "2024-01-01", {{"hours", 2}});
  add(d, "Tournament", 30, 10, "2024-01-02", {{"hours", 3}});
  struct Case {
    Json filter;
    Json cash_hourly;
  };
  const Case cases[] = {
      {nullptr, 25.0},
      {Json{{"type", "All"}}, 25.0},
      {Json{{"type", "Cash"}}, 25.0},
      {Json{{"type", "Tournament"}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter.dump());
    Json s = stats(d, c.filter);
    // Counting the tournament's hours as well would give 50 / 5 = 10 instead of 25.
    EXPECT_EQ(s["cash_hourly"], c.cash_hourly);
    Json cash = d.call("get_insights", Json::array({c.filter}))["cash"];
    EXPECT_EQ(cash["hourly"], c.cash_hourly);
    // Without cash games the hours are 0.0, a sum, even though the rate is null.
    EXPECT_EQ(cash["hours"], c.cash_hourly.is_null() ? Json(0.0) : Json(2.0));
  }
}
