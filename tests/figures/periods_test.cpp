// The filter's period presets from a set clock (month ends, leap years, year
// boundaries) and the comparison of a period with an earlier one.
#include <gtest/gtest.h>

#include "base/calendar.hpp"
#include "base/errors.hpp"
#include "figures/periods.hpp"
#include "tests/support/add_record.hpp"
#include "tests/support/local_device.hpp"
#include "tests/support/zone_guard.hpp"

using namespace varnio;
using varnio::testing::add;
using varnio::testing::LocalDevice;
using varnio::testing::ZoneGuard;

namespace {

// Only packs three numbers into a CivilDate; nothing here checks that the day exists, so a
// mistyped date in a table below goes through as written.
CivilDate day(int64_t y, unsigned m, unsigned d) { return CivilDate{y, m, d}; }
// Dates are compared and reported through this text, so a failed expectation shows a readable
// date.
std::string text(const CivilDate& d) { return date_text(d.year, d.month, d.day); }

// "start end" of each preset by key.
std::map<std::string, std::string> ranges(const Json& presets) {
  // Keyed by preset, so the order of the presets is lost and a repeated key would keep only its
  // last range. The order is therefore checked separately.
  std::map<std::string, std::string> out;
  // A null start_date alone decides that a preset has no limits; its end_date is not looked at
  // then.
  for (const Json& p : presets)
    out[p["key"]] = p["start_date"].is_null() ? "all" : p["start_date"].get<std::string>() + " " +
                                                           p["end_date"].get<std::string>();
  return out;
}

}  // namespace

// The 30 and 90 days include today, so the start lies 29 or 89 days back: from 2024-02-29 that
// gives 2024-01-31 and 2023-12-02. This month and this year run to their last day even when today
// is earlier, as 2025-01-01 shows, and last month ends on its own last day, not on today's day
// number.
TEST(PeriodPresets, AtMonthEndsLeapDaysAndTheTurnOfTheYear) {
  struct Case {
    CivilDate today;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {day(2024, 2, 29),
       {{"this_month", "2024-02-01 2024-02-29"}, {"last_month", "2024-01-01 2024-01-31"},
        {"this_year", "2024-01-01 2024-12-31"}, {"last_year", "2023-01-01 2023-12-31"},
        {"last_30_days", "2024-01-31 2024-02-29"}, {"last_90_days", "2023-12-02 2024-02-29"}, {"all_time", "all"}}},
      {day(2024, 3, 31),
       {{"this_month", "2024-03-01 2024-03-31"}, {"last_month", "2024-02-01 2024-02-29"},
        {"this_year", "2024-01-01 2024-12-31"}, {"last_year", "2023-01-01 2023-12-31"},
        {"last_30_days", "2024-03-02 2024-03-31"}, {"last_90_days", "2024-01-02 2024-03-31"}, {"all_time", "all"}}},
      {day(2023, 3, 31),
       {{"this_month", "2023-03-01 2023-03-31"}, {"last_month", "2023-02-01 2023-02-28"},
        {"this_year", "2023-01-01 2023-12-31"}, {"last_year", "2022-01-01 2022-12-31"},
        {"last_30_days", "2023-03-02 2023-03-31"}, {"last_90_days", "2023-01-01 2023-03-31"}, {"all_time", "all"}}},
      {day(2025, 1, 1),
       {{"this_month", "2025-01-01 2025-01-31"}, {"last_month", "2024-12-01 2024-12-31"},
        {"this_year", "2025-01-01 2025-12-31"}, {"last_year", "2024-01-01 2024-12-31"},
        {"last_30_days", "2024-12-03 2025-01-01"}, {"last_90_days", "2024-10-04 2025-01-01"}, {"all_time", "all"}}},
      {day(2000, 12, 31),
       {{"this_month", "2000-12-01 2000-12-31"}, {"last_month", "2000-11-01 2000-11-30"},
        {"this_year", "2000-01-01 2000-12-31"}, {"last_year", "1999-01-01 1999-12-31"},
        {"last_30_days", "2000-12-02 2000-12-31"}, {"last_90_days", "2000-10-03 2000-12-31"}, {"all_time", "all"}}},
  };
  // Whole maps are compared, so a missing or an additional preset fails as well as a wrong range.
  for (const Case& c : cases) EXPECT_EQ(ranges(period_presets(c.today)), c.expected) << text(c.today);

  // The order is part of the answer, and the maps above cannot show it because they sort by key.
  Json keys = Json::array();
  for (const Json& p : period_presets(day(2024, 5, 5))) keys.push_back(p["key"]);
  EXPECT_EQ(keys, (Json::array({"this_month", "last_month", "this_year", "last_year", "last_30_days",
                                "last_90_days", "all_time"})));
}

// The instant is chosen so that the UTC date and the local date fall in different months. Taken
// from UTC, today would be 29 February and last month would be January.
TEST(PeriodPresets, TodayIsTheLocalDateOfTheProgramsClock) {
  // POSIX zone strings count hours west of Greenwich as positive, so the minus sign here means
  // east.
  ZoneGuard zone("XST-5:30");  // UTC+5:30
  LocalDevice d;
  // 2024-02-29T20:00:00Z is 01:30 on 1 March in that zone.
  d.app->clock.set_ms(days_since_epoch(2024, 2, 29) * MS_PER_DAY + 20 * 3'600'000);
  Json answer = d.call("get_period_presets");
  EXPECT_EQ(answer["today"], "2024-03-01");
  EXPECT_EQ(ranges(answer["presets"])["last_month"], "2024-02-01 2024-02-29");
  // 29 days back from 1 March in a leap year is 1 February, the same start as last month's by
  // coincidence of the date.
  EXPECT_EQ(ranges(answer["presets"])["last_30_days"], "2024-02-01 2024-03-01");
}

// A period made of whole months moves back by that number of months, from a first day to a last
// day. Counted in days instead, February 2024 (29 days) would be preceded by 3 to 31 January, and
// the first quarter (91 days) by a period starting on 2 October.
TEST(PreviousPeriod, WholeMonthsGoByMonthsOtherPeriodsByDays) {
  struct Case {
    Period period;
    Period previous;
    // The same dates one year back, with 29 February becoming the 28th where the earlier year has
    // no leap day.
    Period a_year_earlier;
  } cases[] = {
      // A month across the turn of the year.
      {{day(2024, 1, 1), day(2024, 1, 31)}, {day(2023, 12, 1), day(2023, 12, 31)},
       {day(2023, 1, 1), day(2023, 1, 31)}},
      // A leap February, and a month that follows one.
      {{day(2024, 2, 1), day(2024, 2, 29)}, {day(2024, 1, 1), day(2024, 1, 31)},
       {day(2023, 2, 1), day(2023, 2, 28)}},
      {{day(2024, 3, 1), day(2024, 3, 31)}, {day(2024, 2, 1), day(2024, 2, 29)},
       {day(2023, 3, 1), day(2023, 3, 31)}},
      // A quarter and a year.
      {{day(2024, 1, 1), day(2024, 3, 31)}, {day(2023, 10, 1), day(2023, 12, 31)},
       {day(2023, 1, 1), day(2023, 3, 31)}},
      {{day(2024, 1, 1), day(2024, 12, 31)}, {day(2023, 1, 1), day(2023, 12, 31)},
       {day(2023, 1, 1), day(2023, 12, 31)}},
      // Days: as many days just before, across the year's end and over a leap
      // day (15 February to 15 March 2024 is 30 days).
      {{day(2024, 1, 1), day(2024, 1, 10)}, {day(2023, 12, 22), day(2023, 12, 31)},
       {day(2023, 1, 1), day(2023, 1, 10)}},
      {{day(2024, 2, 15), day(2024, 3, 15)}, {day(2024, 1, 16), day(2024, 2, 14)},
       {day(2023, 2, 15), day(2023, 3, 15)}},
      {{day(2024, 2, 29), day(2024, 2, 29)}, {day(2024, 2, 28), day(2024, 2, 28)},
       {day(2023, 2, 28), day(2023, 2, 28)}},
  };
  for (const Case& c : cases) {
    std::string name = text(c.period.start) + ".." + text(c.period.end);
    Period previous = previous_period(c.period), earlier = period_a_year_earlier(c.period);
    EXPECT_EQ(text(previous.start) + " " + text(previous.end), text(c.previous.start) + " " + text(c.previous.end))
        << name;
    EXPECT_EQ(text(earlier.start) + " " + text(earlier.end),
              text(c.a_year_earlier.start) + " " + text(c.a_year_earlier.end))
        << name;
  }
}

namespace {
// With against left null the call answers as for "previous", which the first comparison below
// checks.
Json compare(LocalDevice& d, const Json& filter, const Json& against = nullptr) {
  return d.call("get_period_comparison", Json::array({filter, against}));
}
Json january_2024() { return Json{{"start_date", "2024-01-01"}, {"end_date", "2024-01-31"}}; }
}  // namespace

// The records sit on the first and last days of both months, and on the days just outside them, so
// an end treated as exclusive or a range one day too wide changes the totals.
TEST(PeriodComparison, AMonthAgainstTheOneBeforeAcrossTheYearsEnd) {
  LocalDevice d;
  // December 2023: cash +100 in 4 h (big blind 2: 50 bb), a tournament 20 -> 0.
  add(d, "Cash", 100, 200, "2023-12-01", {{"hours", 4}, {"big_blind", 2}});
  // Its 3 hours count in the period's hours (4 + 3 = 7) but not in the hourly rate, which is from
  // cash only: 100 / 4 = 25.
  add(d, "Tournament", 20, 0, "2023-12-31", {{"hours", 3}});
  // January 2024: cash -30 in 2 h (big blind 1: -30 bb), cash +90 in 1 h, a tournament 10 -> 40.
  add(d, "Cash", 100, 70, "2024-01-01", {{"hours", 2}, {"big_blind", 1}});
  // Without a big blind this record stays out of bb/100, its hour included. Counting that hour
  // would make 75 hands and give -40 instead of -60.
  add(d, "Cash", 10, 100, "2024-01-31", {{"hours", 1}});
  add(d, "Tournament", 10, 40, "2024-01-15");
  // Outside both periods, and deleted inside one.
  add(d, "Cash", 0, 999, "2023-11-30", {{"hours", 1}});
  add(d, "Cash", 0, 999, "2024-02-01", {{"hours", 1}});
  add(d, "Cash", 0, 999, "2024-01-10", {{"hours", 1}});
  // Records are numbered in the order they were added, so 8 is the one of 10 January. Adding
  // another record before it means changing this number.
  ASSERT_EQ(d.call("delete_session", Json::array({8})), ok_result());

  Json c = compare(d, january_2024());
  EXPECT_EQ(c["against"], "previous");
  // January: profit -30 + 90 + 30 = 90; hours 3; cash hourly 60/3 = 20;
  // bb/100: -30 bb over 2 h = 50 hands -> -60; ROI 30/10 = 300 %.
  EXPECT_EQ(c["current"], (Json{{"start_date", "2024-01-01"}, {"end_date", "2024-01-31"}, {"sessions", 3},
                                {"profit", 90.0}, {"hours", 3.0}, {"hourly", 20.0}, {"bb100", -60.0},
                                {"roi", 300.0}}));
  // December: profit 100 - 20 = 80; hours 7; cash hourly 25; bb/100 50 bb over
  // 100 hands = 50; ROI -100 %.
  EXPECT_EQ(c["earlier"], (Json{{"start_date", "2023-12-01"}, {"end_date", "2023-12-31"}, {"sessions", 2},
                                {"profit", 80.0}, {"hours", 7.0}, {"hourly", 25.0}, {"bb100", 50.0},
                                {"roi", -100.0}}));
  // Each difference is current minus earlier, in the figure's own unit and not as a proportion:
  // ROI 300 - (-100) = 400.
  EXPECT_EQ(c["deltas"], (Json{{"profit", 10.0}, {"hours", -4.0}, {"sessions", 1}, {"hourly", -5.0},
                               {"bb100", -110.0}, {"roi", 400.0}}));

  // The same month a year earlier holds nothing: its rates are null, so are their differences.
  Json y = compare(d, january_2024(), "last_year");
  EXPECT_EQ(y["against"], "last_year");
  EXPECT_EQ(y["earlier"]["start_date"], "2023-01-01");
  EXPECT_EQ(y["earlier"]["sessions"], 0);
  // Sums and counts of an empty period are 0 and still give a difference, 90 - 0 = 90; only the
  // rates have nothing to divide by.
  EXPECT_EQ(y["deltas"], (Json{{"profit", 90.0}, {"hours", 3.0}, {"sessions", 3}, {"hourly", nullptr},
                               {"bb100", nullptr}, {"roi", nullptr}}));

  // The filter's other members apply to both periods.
  Json cash = january_2024();
  cash["type"] = "Cash";
  Json only_cash = compare(d, cash);
  // The tournament's +30 is gone: -30 + 90 = 60.
  EXPECT_EQ(only_cash["current"]["profit"], 60.0);
  EXPECT_EQ(only_cash["earlier"]["profit"], 100.0);
  // ROI comes from tournaments alone, so with cash only there is none in either period.
  EXPECT_EQ(only_cash["deltas"]["roi"], nullptr);

  // A year against the year before, from 2024 back over the boundary.
  Json year = compare(d, Json{{"start_date", "2024-01-01"}, {"end_date", "2024-12-31"}});
  EXPECT_EQ(year["earlier"]["end_date"], "2023-12-31");
  // The three of January and the one of 1 February; the deleted one stays out.
  EXPECT_EQ(year["current"]["sessions"], 4);
  // The two of December and the one of 30 November.
  EXPECT_EQ(year["earlier"]["sessions"], 3);
}

TEST(PeriodComparison, RefusesWhatIsNoPeriod) {
  LocalDevice d;
  // Each row has a single reason to be refused: no filter, one end missing, ends reversed, a day
  // that does not exist, a month without its leading zero, an unknown choice of comparison, and a
  // well-formed period whose predecessor would fall in the year 0.
  const Json refused[][2] = {
      {nullptr, nullptr},
      {Json{{"start_date", "2024-01-01"}}, nullptr},
      {Json{{"end_date", "2024-01-31"}}, nullptr},
      {Json{{"start_date", "2024-02-01"}, {"end_date", "2024-01-31"}}, nullptr},
      {Json{{"start_date", "2024-02-30"}, {"end_date", "2024-03-31"}}, nullptr},
      {Json{{"start_date", "2024-1-01"}, {"end_date", "2024-03-31"}}, nullptr},
      {january_2024(), "next_year"},
      {Json{{"start_date", "0001-01-01"}, {"end_date", "0001-12-31"}}, nullptr},
  };
  // The refusal reaches the caller as an exception, not as an answer with an error in it. The row
  // is printed because all of them share this one line.
  for (const auto& c : refused)
    EXPECT_THROW(compare(d, c[0], c[1]), ValidationError) << c[0].dump() << " " << c[1].dump();
}
