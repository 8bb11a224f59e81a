// Figures that do not fit a double: a log holding amounts beyond the reading
// rules' limit (written by an earlier version) makes sums infinite. Every
// figure read says which of its numbers are too large instead of answering
// a bare null; a log within the limit answers as it always did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "figures/stats.hpp"
#include "store/db.hpp"
#include "tests/support/add_record.hpp"
#include "tests/support/local_device.hpp"

using namespace varnio;
using varnio::testing::add;
using varnio::testing::LocalDevice;

namespace {

// Two winning cash sessions of 2024; `cash_out` is then written past the
// reading rules, as an earlier version stored whatever it was given.
void add_two_wins(LocalDevice& d, double cash_out) {
  add(d, "Cash", 0, 1000, "2024-05-01");
  add(d, "Cash", 0, 1000, "2024-05-02");
  Connection conn(d.db_file);
  Statement set = conn.prepare("UPDATE sessions SET cash_out=?");
  set.bind(1, cash_out);
  set.step();
  conn.commit();
}

const char* const MESSAGE =
    "Some figures are too large to work out and show as \u2014: a record holds an amount beyond "
    "\u00b11,000,000,000,000. Correct that record to see them.";

Json named(const Json& answer) { return answer.contains("too_large") ? answer["too_large"]["figures"] : Json(); }

}  // namespace

TEST(TooLargeFigures, InfiniteSumsAreNamedAtTheEndOfEveryRead) {
  LocalDevice d;
  add_two_wins(d, 1e308);  // 1e308 + 1e308 overflows; each alone fits
  const Json period{{"start_date", "2024-05-01"}, {"end_date", "2024-05-31"}};

  Json figures = d.call("get_figures", Json::array({nullptr}));
  EXPECT_TRUE(figures["total_profit"].is_number()) << "held as it was computed; written as null";
  EXPECT_EQ(figures.items().begin().key(), "total_sessions");
  EXPECT_EQ((--figures.end()).key(), "too_large") << "the member comes after every other";
  EXPECT_EQ(figures["too_large"],
            (Json{{"figures", {"total_profit", "cash_profit", "net"}}, {"count", 3}, {"message", MESSAGE}}));
  EXPECT_EQ(figures["best_session"]["profit"], 1e308) << "a single record still fits";

  // The streamed read names what get_stats names, in the same place.
  Json stats = d.call("get_stats", Json::array({nullptr}));
  EXPECT_EQ(named(stats), (Json{"total_profit", "cash_profit", "cumulative/1"}));
  EXPECT_EQ(stats["cumulative"][0], 1e308);
  EXPECT_EQ(Json::parse(stats.dump()), Json::parse(get_stats(d.db_file, nullptr).dump()));
  EXPECT_EQ((--stats.end()).key(), "too_large");

  EXPECT_EQ(named(d.call("get_chart_series", Json::array({nullptr, 10}))), (Json{"points/1/running"}));
  Json year = d.call("get_year_summary", Json::array({2024}));
  EXPECT_TRUE(year["net"].is_null() || !std::isfinite(year["net"].get<double>()));
  const Json year_named = named(year);
  EXPECT_NE(std::find(year_named.begin(), year_named.end(), "net"), year_named.end()) << year.dump();
  for (const auto& [op, args] : {std::pair<const char*, Json>{"get_insights", {nullptr}},
                                 {"get_period_comparison", {period, nullptr}},
                                 {"get_balances", {nullptr}},
                                 {"get_balance_series", {nullptr, 10}}}) {
    Json answer = d.call(op, args);
    ASSERT_TRUE(answer.contains("too_large")) << op << " " << answer.dump();
    EXPECT_EQ(answer["too_large"]["message"], MESSAGE) << op;
    EXPECT_FALSE(answer["too_large"]["figures"].empty()) << op;
  }
}

TEST(TooLargeFigures, ALogWithinTheLimitAnswersAsBefore) {
  LocalDevice d;
  add_two_wins(d, 1e12);  // the largest amount a record may hold, twice: 2,000,000,000,000 by hand
  const Json period{{"start_date", "2024-05-01"}, {"end_date", "2024-05-31"}};
  Json figures = d.call("get_figures", Json::array({nullptr}));
  EXPECT_EQ(figures["total_profit"], 2e12);
  EXPECT_EQ(figures["net"], 2e12);
  EXPECT_EQ(d.call("get_year_summary", Json::array({2024}))["net"], 2e12);
  EXPECT_EQ(d.call("get_stats", Json::array({nullptr}))["cumulative"], (Json{1e12, 2e12}));
  for (const auto& [op, args] : {std::pair<const char*, Json>{"get_figures", {nullptr}},
                                 {"get_stats", {nullptr}},
                                 {"get_location_figures", {nullptr}},
                                 {"get_chart_series", {nullptr, 10}},
                                 {"get_year_summary", {2024}},
                                 {"get_insights", {nullptr}},
                                 {"get_period_comparison", {period, nullptr}},
                                 {"get_balances", {nullptr}},
                                 {"get_balance_series", {nullptr, 10}}})
    EXPECT_FALSE(d.call(op, args).contains("too_large")) << op;
}
