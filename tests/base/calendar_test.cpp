// Calendar arithmetic: leap years and month ends, day counts from 1970-01-01
// and back, weekdays, the UTC stamp of an instant. Years beyond the span of
// std::chrono::year (-32767..32767) must work as well as the everyday ones.
#include "base/calendar.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>

using namespace varnio;

// Holds the calendar functions to tables of worked dates and crosses them with one another: month
// lengths with year lengths and valid_date, day counts with date_of_days. Years run through 0 into
// the negatives under the same leap rule, so 0 and -4 are leap years while -100 is not.
TEST(Calendar, MonthEndsAndLeapYears) {
  struct Case {
    int64_t year;
    unsigned month;
    int days;
  };
  const Case cases[] = {
      {1900, 2, 28}, {2000, 2, 29}, {2024, 2, 29}, {2023, 2, 28},  {2100, 2, 28},  {2400, 2, 29},   {0, 2, 29},
      {-1, 2, 28},   {-4, 2, 29},   {-100, 2, 28}, {40000, 2, 29}, {40100, 2, 28}, {-40000, 2, 29}, {1000002, 2, 28},
      {2024, 1, 31}, {2024, 4, 30}, {2024, 6, 30}, {2024, 7, 31},  {2024, 9, 30},  {2024, 11, 30},  {2024, 12, 31},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(days_in_month(c.year, c.month), c.days) << c.year << "-" << c.month;
    if (c.month == 2) {
      // A leap year is a day longer, and the 29th of February is its own.
      const bool leap = c.days == 29;
      EXPECT_EQ(days_since_epoch(c.year + 1, 1, 1) - days_since_epoch(c.year, 1, 1), leap ? 366 : 365) << c.year;
      EXPECT_EQ(valid_date(c.year, 2, 29), leap) << c.year;
    }
    EXPECT_TRUE(valid_date(c.year, c.month, static_cast<unsigned>(c.days))) << c.year << "-" << c.month;
    // The first day past the month must fail: 30 April passes, 31 April does not.
    EXPECT_FALSE(valid_date(c.year, c.month, static_cast<unsigned>(c.days) + 1)) << c.year << "-" << c.month;
  }
  for (unsigned month : {0u, 13u, 99u}) EXPECT_FALSE(valid_date(2024, month, 1)) << month;
  EXPECT_FALSE(valid_date(2024, 1, 0));
}

// Each row is read both ways, from date to count and back. Neighbouring rows sit on the edges:
// 32767-12-31 is day 11248737 and 32768-01-01 the next one. Weekdays must wrap correctly below
// zero too: day 0 is a Thursday (4), day -1 a Wednesday (3).
TEST(Calendar, DayCountsWeekdaysAndBack) {
  struct Case {
    int64_t year;
    unsigned month, day;
    int64_t days;  // since 1970-01-01
    int weekday;   // 1 = Monday
  };
  const Case cases[] = {
      {1970, 1, 1, 0, 4},
      {1969, 12, 31, -1, 3},
      {2000, 2, 29, 11016, 2},
      {2000, 3, 1, 11017, 3},
      {2024, 12, 29, 20086, 7},
      {1900, 3, 1, -25508, 4},
      {1, 1, 1, -719162, 1},
      {9999, 12, 31, 2932896, 5},
      {0, 2, 29, -719469, 2},
      {0, 3, 1, -719468, 3},
      {-1, 12, 31, -719529, 5},
      {32767, 12, 31, 11248737, 7},
      {32768, 1, 1, 11248738, 1},
      {-32767, 1, 1, -12687428, 6},
      {-32768, 1, 1, -12687794, 4},
      {1000000, 2, 29, 364523031, 2},
      {-1000000, 3, 1, -365961968, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(days_since_epoch(c.year, c.month, c.day), c.days) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(iso_weekday(c.year, c.month, c.day), c.weekday) << c.year << "-" << c.month << "-" << c.day;
    CivilDate back = date_of_days(c.days);
    EXPECT_EQ(back.year, c.year) << c.days;
    EXPECT_EQ(back.month, c.month) << c.days;
    EXPECT_EQ(back.day, c.day) << c.days;
  }
}

// Instants before 1970 round down, not towards zero: -1 is the last millisecond of 1969. For the
// same reason INT64_MIN, which ends in 808, shows .192, the distance up from the second below.
TEST(Calendar, StampsOfInstantsToTheEndsOfTheMilliseconds) {
  struct Case {
    int64_t ms;
    const char* stamp;
  };
  const Case cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {951782400999, "2000-02-29T00:00:00.999Z"},
      {1741944600250, "2025-03-14T09:30:00.250Z"},
      {253402300799999, "9999-12-31T23:59:59.999Z"},
      {253402300800000, "10000-01-01T00:00:00.000Z"},
      {-62135596800000, "0001-01-01T00:00:00.000Z"},
      {-62167219200001, "-001-12-31T23:59:59.999Z"},
      {INT64_MAX, "292278994-08-17T07:12:55.807Z"},
      {INT64_MIN, "-292275055-05-16T16:47:04.192Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(iso_of_ms(c.ms), c.stamp) << c.ms;
  // The year is padded to four characters with the minus sign counted among them, so 5 gives 0005
  // and -1 gives -001. Longer years are written out in full.
  EXPECT_EQ(date_text(5, 1, 2), "0005-01-02");
  EXPECT_EQ(date_text(-1, 12, 31), "-001-12-31");
}

TEST(Calendar, SystemNowIsTheSystemClockInMilliseconds) {
  using namespace std::chrono;
  // The clock may tick between calls, so the reading is bracketed by two others instead of
  // compared for equality. This relies on nobody setting the system clock back in between.
  auto read = [] { return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count(); };
  int64_t before = read();
  int64_t now = system_now_ms();
  int64_t after = read();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}
