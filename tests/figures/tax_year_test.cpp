// The tax year's part of the year summary and the year's diary against a
// small log worked out by hand: the large wins, each loss rule, how much was
// logged within 24 hours of the day played, and the turn of the year in a
// time zone east of UTC. Also the settings that drive them.
#include <gtest/gtest.h>

#include "base/result.hpp"
#include "store/db.hpp"
#include "tests/support/add_record.hpp"
#include "tests/support/local_device.hpp"
#include "tests/support/zone_guard.hpp"

using namespace varnio;
using varnio::testing::add;
using varnio::testing::LocalDevice;
using varnio::testing::ZoneGuard;

namespace {

// Central European time, with its summer time (a POSIX zone needs no zone files).
constexpr const char* BERLIN = "CET-1CEST,M3.5.0,M10.5.0/3";

// By hand, ids in the order added; "logged" is the UTC instant, then the
// day it was in Berlin:
//   1  2026-01-10  Cash  +500  logged 01-10 23:30Z (11 Jan 00:30)  the next day: in time
//   2  2026-02-01  Cash  -150  logged 02-03 10:00Z (3 Feb)          two days later: late
//   3  2026-03-05  Tour +1200  logged 03-05 20:00Z (5 Mar), timer   the same day: in time
//   4  2026-04-01  Cash  -300  not logged (older than the field)    unknown
//   5  2026-12-31  Cash  +200  23:30, logged 12-31 23:10Z (1 Jan 2027 00:10): the next day, in 2026
//   6  2027-01-01  Cash   -50  00:30, logged 12-31 23:40Z (1 Jan 2027 00:40): the same day, in 2027
//   7  2026-06-01  Cash     0  logged 05-31 12:00Z: before the day played, late
//   8  2027-02-01  Cash   +20  logged 02-01 18:00Z
//   9  2025-05-05  Cash  +100  and 10  2025-05-06  Cash  -80, logged the same days
// 2026: winnings 500 + 1200 + 200 = 1900, losses 150 + 300 = 450.
// 2027: winnings 20, losses 50.  2025: winnings 100, losses 80.
void add_fixture(LocalDevice& d) {
  add(d, "Cash", 100, 600, "2026-01-10", {{"location", "Casino"}, {"game", "NLH"}});
  add(d, "Cash", 200, 50, "2026-02-01", {{"location", "Club"}});
  add(d, "Tournament", 50, 1250, "2026-03-05", {{"game", "NLH"}});
  add(d, "Cash", 300, 0, "2026-04-01");
  add(d, "Cash", 100, 300, "2026-12-31", {{"start_time", "23:30"}});
  add(d, "Cash", 100, 50, "2027-01-01", {{"start_time", "00:30"}});
  add(d, "Cash", 100, 100, "2026-06-01");
  add(d, "Cash", 0, 20, "2027-02-01");
  add(d, "Cash", 0, 100, "2025-05-05");
  add(d, "Cash", 80, 0, "2025-05-06");
  const char* logged[][3] = {
      {"1", "2026-01-10T23:30:00.000Z", "entered"}, {"2", "2026-02-03T10:00:00.000Z", "entered"},
      {"3", "2026-03-05T20:00:00.000Z", "timer"},   {"5", "2026-12-31T23:10:00.000Z", "entered"},
      {"6", "2026-12-31T23:40:00.000Z", "timer"},   {"7", "2026-05-31T12:00:00.000Z", "entered"},
      {"8", "2027-02-01T18:00:00.000Z", "entered"}, {"9", "2025-05-05T20:00:00.000Z", "entered"},
      {"10", "2025-05-06T20:00:00.000Z", "entered"},
  };
  Connection conn(d.db_file);
  conn.exec("UPDATE sessions SET logged_at=NULL, logged_how=NULL WHERE id=4");
  for (const auto& [id, at, how] : logged)
    conn.exec(std::string("UPDATE sessions SET logged_at='") + at + "', logged_how='" + how + "' WHERE id=" + id);
  conn.commit();
}

Json summary(LocalDevice& d, int year) { return d.call("get_year_summary", Json::array({year, nullptr})); }

Json ids_of(const Json& list) {
  Json ids = Json::array();
  for (const Json& entry : list) ids.push_back(entry["id"]);
  return ids;
}

TEST(TaxYear, LoggedWithin24HoursOfTheDayPlayedInTheLocalZone) {
  ZoneGuard zone(BERLIN);
  LocalDevice d;
  add_fixture(d);
  const Json s = summary(d, 2026);
  EXPECT_EQ(s["sessions"], 6) << "the 31 December session counts in 2026, the one after midnight in 2027";
  const Json& logged = s["logged"];
  EXPECT_EQ(logged["sessions"], 6);
  EXPECT_EQ(logged["within_24_hours"], 3);  // 1, 3 and 5
  EXPECT_EQ(logged["later"], 2);            // 2 and 7
  EXPECT_EQ(logged["unknown"], 1);          // 4
  EXPECT_EQ(ids_of(logged["others"]), Json::array({2, 4, 7}));
  EXPECT_EQ(logged["others"][0]["logged_at"], "2026-02-03T10:00:00.000Z");
  EXPECT_EQ(logged["others"][1]["logged_at"], nullptr);
  EXPECT_EQ(logged["listed_all"], true);

  // 1 January 2027 00:30 in Berlin, logged at 00:40 there (still 2026 in UTC): the same day.
  const Json next = summary(d, 2027);
  EXPECT_EQ(next["sessions"], 2);
  EXPECT_EQ(next["logged"]["within_24_hours"], 2);
  EXPECT_EQ(next["net"], -30.0);
}

TEST(TaxYear, TheDayALogEntryFallsOnIsTheComputersOwn) {
  // In UTC the entries at 23:10Z and 23:40Z on 31 December are on that day:
  // the 2027 session looks logged before it was played.
  ZoneGuard zone("UTC0");
  LocalDevice d;
  add_fixture(d);
  EXPECT_EQ(summary(d, 2027)["logged"]["within_24_hours"], 1);
  EXPECT_EQ(summary(d, 2026)["logged"]["within_24_hours"], 3) << "1, 3 and 5, each on its own day in UTC";
}

TEST(TaxYear, LargeWinsFromTheThresholdTheLossRulesByHand) {
  ZoneGuard zone(BERLIN);
  LocalDevice d;
  add_fixture(d);
  // Off by default: nothing listed.
  EXPECT_EQ(summary(d, 2026)["large_wins"], (Json{{"threshold", nullptr}, {"sessions", 0}, {"total", 0.0},
                                                  {"list", Json::array()}, {"listed_all", true}}));
  ASSERT_TRUE(d.call("set_tax_year_settings", {Json{{"large_win_threshold", "500"}}})["ok"].get<bool>());
  const Json large = summary(d, 2026)["large_wins"];
  EXPECT_EQ(large["threshold"], 500.0);
  EXPECT_EQ(large["sessions"], 2) << "a win of exactly the threshold counts";
  EXPECT_EQ(large["total"], 1700.0);
  EXPECT_EQ(ids_of(large["list"]), Json::array({1, 3}));
  EXPECT_EQ(large["list"][1]["profit"], 1200.0);
  EXPECT_EQ(large["list"][1]["type"], "Tournament");

  struct Case {
    const char* rule;
    int year;
    double share, losses, deductible, taxable;
  } cases[] = {
      {"none", 2026, 0.0, 450, 0, 1900},
      {"up_to_winnings", 2026, 1.0, 450, 450, 1450},
      {"us_90_percent", 2026, 0.9, 450, 405, 1495},           // 0.9 x 450
      {"up_to_winnings", 2027, 1.0, 50, 20, 0},               // capped at the winnings of 20
      {"us_90_percent", 2027, 0.9, 50, 20, 0},                // 45 capped at 20
      {"us_90_percent", 2025, 1.0, 80, 80, 20},               // before 2026: the whole of the losses
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " " + std::to_string(c.year));
    ASSERT_TRUE(d.call("set_tax_year_settings", {Json{{"loss_rule", c.rule}}})["ok"].get<bool>());
    const Json estimate = summary(d, c.year)["loss_estimate"];
    EXPECT_EQ(estimate["rule"], c.rule);
    EXPECT_EQ(estimate["share"], c.share);
    EXPECT_EQ(estimate["losses"], c.losses);
    EXPECT_EQ(estimate["deductible_losses"], c.deductible);
    EXPECT_EQ(estimate["taxable_winnings"], c.taxable);
  }
}

TEST(TaxYear, SettingsAreCheckedAndKept) {
  LocalDevice d;
  const Json initial = d.call("get_tax_year_settings");
  EXPECT_EQ(initial["large_win_threshold"], nullptr);
  EXPECT_EQ(initial["loss_rule"], "none");
  EXPECT_EQ(initial["loss_rules"].size(), 3u);
  struct Case {
    const char* what;
    Json change;
    const char* field;  // the member refused, or nullptr when taken
  } cases[] = {
      {"a threshold", {{"large_win_threshold", 2500}}, nullptr},
      {"a negative threshold", {{"large_win_threshold", -5}}, "large_win_threshold"},
      {"a threshold of 0", {{"large_win_threshold", 0}}, "large_win_threshold"},
      {"a threshold that is no amount", {{"large_win_threshold", "lots"}}, "large_win_threshold"},
      {"a rule nobody offers", {{"loss_rule", "half"}}, "loss_rule"},
      {"a rule", {{"loss_rule", "us_90_percent"}}, nullptr},
  };
  for (const Case& c : cases) {
    const Json result = d.call("set_tax_year_settings", {c.change});
    if (!c.field) {
      EXPECT_EQ(result["ok"], true) << c.what << ": " << result.dump();
    } else {
      EXPECT_EQ(result["ok"], false) << c.what;
      EXPECT_EQ(result["field"], c.field) << c.what << ": " << result.dump();
    }
  }
  Json kept = d.call("get_tax_year_settings");
  EXPECT_EQ(kept["large_win_threshold"], 2500.0);
  EXPECT_EQ(kept["loss_rule"], "us_90_percent");
  // Null turns the list off and leaves the rule.
  ASSERT_TRUE(d.call("set_tax_year_settings", {Json{{"large_win_threshold", nullptr}}})["ok"].get<bool>());
  kept = d.call("get_tax_year_settings");
  EXPECT_EQ(kept["large_win_threshold"], nullptr);
  EXPECT_EQ(kept["loss_rule"], "us_90_percent");
}

TEST(TaxYear, TheDiaryListsTheYearOldestFirstAStretchAtATime) {
  ZoneGuard zone(BERLIN);
  LocalDevice d;
  add_fixture(d);
  const Json diary = d.call("get_year_diary", {2026, nullptr, 0, 100});
  EXPECT_EQ(diary["total"], 6);
  EXPECT_EQ(ids_of(diary["rows"]), Json::array({1, 2, 3, 4, 7, 5}));
  Json in_time = Json::array();
  for (const Json& row : diary["rows"]) in_time.push_back(row["logged_in_time"]);
  EXPECT_EQ(in_time, Json::array({true, false, true, nullptr, false, true}));
  const Json& first = diary["rows"][0];
  EXPECT_EQ(first["profit"], 500.0);
  EXPECT_EQ(first["buy_in"], 100.0);
  EXPECT_EQ(first["cash_out"], 600.0);
  EXPECT_EQ(first["location"], "Casino");
  EXPECT_EQ(first["game"], "NLH");
  EXPECT_EQ(first["logged_how"], "entered");

  const Json stretch = d.call("get_year_diary", {2026, nullptr, 4, 10});
  EXPECT_EQ(stretch["total"], 6);
  EXPECT_EQ(ids_of(stretch["rows"]), Json::array({7, 5}));
  EXPECT_EQ(ids_of(d.call("get_year_diary", {2026, Json{{"type", "Tournament"}}, 0, 10})["rows"]), Json::array({3}));
  EXPECT_THROW(d.call("get_year_diary", {2026, nullptr, 0, 1001}), std::exception);
  EXPECT_THROW(d.call("get_year_diary", {2026, nullptr, -1, 10}), std::exception);
}

}  // namespace
