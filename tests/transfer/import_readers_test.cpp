// The readers of the mapped CSV import, case by case: dates by order, amounts
// by style, durations and times of day, stakes, game types, delimiters.
#include <gtest/gtest.h>

#include <cmath>

#include "transfer/csv_delimiter.hpp"
#include "transfer/readers/date_orders.hpp"
#include "transfer/readers/durations.hpp"
#include "transfer/readers/number_styles.hpp"
#include "transfer/readers/stakes.hpp"
#include "transfer/readers/type_values.hpp"

namespace varnio {
namespace {

constexpr DateOrder YMD = DateOrder::YearMonthDay;
constexpr DateOrder MDY = DateOrder::MonthDayYear;
constexpr DateOrder DMY = DateOrder::DayMonthYear;
constexpr DateOrder DMY_DOTS = DateOrder::DayMonthYearDots;

// The outcome is checked for each text, the date just for those that can be read.
TEST(DateOrders, ReadEachOrderIntoTheStoredForm) {
  struct Case {
    const char* text;
    DateOrder order;
    DateReading::Outcome outcome;
    const char* date;
  };
  // NotReal means the text has the form of the order but names no day of the calendar, as 31/02
  // does. Unreadable means the form itself does not fit, as with a month's name or a missing part.
  // A time after the date is dropped, and two-digit years fall in either century: 99 is 1999, but
  // 69 is 2069.
  const Case cases[] = {
      {"2021-03-04", YMD, DateReading::Read, "2021-03-04"},
      {"2021/3/4", YMD, DateReading::Read, "2021-03-04"},
      {"21-03-04", YMD, DateReading::Read, "2021-03-04"},
      {"2021-03-04T19:30:00Z", YMD, DateReading::Read, "2021-03-04"},
      {"03/14/2021", MDY, DateReading::Read, "2021-03-14"},
      {"3/14/21 7:30 PM", MDY, DateReading::Read, "2021-03-14"},
      {"14/03/2021", DMY, DateReading::Read, "2021-03-14"},
      {"14/03/99", DMY, DateReading::Read, "1999-03-14"},
      {"14/03/69", DMY, DateReading::Read, "2069-03-14"},
      {"04.03.2021", DMY_DOTS, DateReading::Read, "2021-03-04"},
      {"04.03.2021.", DMY_DOTS, DateReading::Read, "2021-03-04"},
      {"  04.03.21 23:59 ", DMY_DOTS, DateReading::Read, "2021-03-04"},
      {"29/02/2024", DMY, DateReading::Read, "2024-02-29"},
      {"31/02/2021", DMY, DateReading::NotReal, ""},
      {"29/02/2023", DMY, DateReading::NotReal, ""},
      {"14/03/2021", MDY, DateReading::NotReal, ""},  // month 14
      {"00/03/2021", DMY, DateReading::NotReal, ""},
      {"2021-03-04", DMY, DateReading::Unreadable, ""},  // a four-digit day
      {"03/14/2021", YMD, DateReading::Unreadable, ""},  // a four-digit day
      {"03-14/2021", MDY, DateReading::Unreadable, ""},  // two separators
      {"March 4, 2021", MDY, DateReading::Unreadable, ""},
      {"2021-03", YMD, DateReading::Unreadable, ""},
      {"04.03.2021x", DMY_DOTS, DateReading::Unreadable, ""},
      {"1/2/321", DMY, DateReading::Unreadable, ""},  // three-digit year
      {"   ", DMY, DateReading::Empty, ""},
  };
  for (const auto& c : cases) {
    DateReading reading = read_date(c.text, c.order);
    EXPECT_EQ(reading.outcome, c.outcome) << c.text;
    if (c.outcome == DateReading::Read) {
      EXPECT_EQ(reading.date, c.date) << c.text;
    }
  }
}

// A guess needs a value that fits one order alone, and no other value may speak against it.
TEST(DateOrders, GuessesOnlyWhatTheValuesShow) {
  // The flag tells the two kinds of missing order apart: true when dates were found but leave the
  // order open, false when the values hold no date at all.
  struct Case {
    std::vector<std::string_view> values;
    std::optional<DateOrder> order;
    bool ambiguous;
  };
  // In 03/14/2021 the 14 cannot be a month, which settles 03/04/2021 in the same column as March
  // 4. With 01/02/2021 and 12/11/2021 every part is at most 12, so both orders stay possible.
  const Case cases[] = {
      {{"2021-03-04", "2021-12-01"}, YMD, false},
      {{"03/04/2021", "03/14/2021"}, MDY, false},  // a second part above 12
      {{"03/04/2021", "14/03/2021"}, DMY, false},  // a first part above 12
      {{"03.04.2021", "14.03.2021"}, DMY_DOTS, false},
      {{"01/02/2021", "12/11/2021"}, std::nullopt, true},   // either way
      {{"13/02/2021", "02/13/2021"}, std::nullopt, true},   // contradicting
      {{"2021-03-04", "04/03/2021"}, std::nullopt, true},   // mixed forms
      {{"01.02.2021"}, std::nullopt, true},                 // dots alone do not decide
      {{"", "not a date"}, std::nullopt, false},
      {{}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    DateOrderGuess guess = guess_date_order(c.values);
    // The empty list has no front element to print, and calling front() on it would be undefined.
    EXPECT_EQ(guess.order, c.order) << (c.values.empty() ? "" : c.values.front());
    EXPECT_EQ(guess.ambiguous, c.ambiguous) << (c.values.empty() ? "" : c.values.front());
  }
}

// Each order's name must lead back to the same order, since an import plan carries the order as
// text.
TEST(DateOrders, NamesReadBack) {
  for (DateOrder order : {YMD, MDY, DMY, DMY_DOTS}) EXPECT_EQ(date_order_named(date_order_name(order)), order);
  // The short-year spelling is accepted as another name of the same order, while lower-case
  // letters are not.
  EXPECT_EQ(date_order_named("DD/MM/YY"), DMY);
  EXPECT_EQ(date_order_named("dd/mm/yyyy"), std::nullopt);
  EXPECT_EQ(date_order_named("YYYY/DD/MM"), std::nullopt);
}

TEST(NumberStyles, ReadAmountsInEachStyle) {
  constexpr NumberStyle POINT = NumberStyle::DecimalPoint;
  constexpr NumberStyle COMMA = NumberStyle::DecimalComma;
  struct Case {
    const char* text;
    NumberStyle style;
    std::optional<double> value;
  };
  // The style decides what a separator means: "1,234" is 1234 with a decimal point and 1.234 with
  // a decimal comma. A group separator must have three digits after it, so "12,50" is refused
  // under the point style instead of becoming 1250. Parentheses make an amount negative. The
  // literals with byte escapes are split in two because a hex escape takes in every hex digit that
  // follows it.
  const Case cases[] = {
      {"1,234.56", POINT, 1234.56},
      {"1.234,56", COMMA, 1234.56},
      {"$1,000,000.5", POINT, 1000000.5},
      {"1 234,50 €", COMMA, 1234.5},
      {"1\xC2\xA0" "234,50", COMMA, 1234.5},  // no-break space as the group separator
      {"\xC2\xA3" "12", POINT, 12},
      {"-$800", POINT, -800},
      {"$-800", POINT, -800},
      {"($250.00)", POINT, -250},
      {"(120,25)", COMMA, -120.25},
      {"\xE2\x88\x92" "5", POINT, -5},  // minus sign
      {"+7", POINT, 7},
      {".5", POINT, 0.5},
      {"0", POINT, 0},
      {"1,234", POINT, 1234},
      {"1,234", COMMA, 1.234},
      {"12,50", POINT, std::nullopt},   // wrong style: not grouped by three
      {"1.234.56", COMMA, std::nullopt},
      {"1,2345.00", POINT, std::nullopt},
      {",234", POINT, std::nullopt},
      {"1.5.5", POINT, std::nullopt},
      {"--5", POINT, std::nullopt},
      {"(5", POINT, std::nullopt},
      {"1e5", POINT, std::nullopt},
      {"abc", POINT, std::nullopt},
      {"$", POINT, std::nullopt},
      {"", POINT, std::nullopt},
  };
  // A refused text gives nullopt, which never equals a number, so it cannot pass for an amount of
  // 0.
  for (const auto& c : cases) EXPECT_EQ(read_amount(c.text, c.style), c.value) << c.text;
}

// The whole column is judged together, because one value such as "1,234" can be read in both
// styles.
TEST(NumberStyles, GuessTheDecimalSeparator) {
  constexpr NumberStyle POINT = NumberStyle::DecimalPoint;
  constexpr NumberStyle COMMA = NumberStyle::DecimalComma;
  // In "12,5" a single digit follows the comma, so it cannot separate groups and must be the
  // decimal sign. Where two separators occur, as in "1,234.56", the last one is the decimal sign.
  // Values without any evidence leave the decimal point as the default.
  const std::pair<std::vector<std::string_view>, NumberStyle> cases[] = {
      {{"1,234.56", "20"}, POINT},
      {{"1.234,56"}, COMMA},
      {{"12,5", "100"}, COMMA},
      {{"12.5"}, POINT},
      {{"1,234", "5.234"}, POINT},  // three digits after: no evidence either way
      {{"100", "200"}, POINT},
      {{"-234,50 \xE2\x82\xAC", "1.234,50"}, COMMA},
  };
  for (const auto& [values, style] : cases) EXPECT_EQ(guess_number_style(values), style) << values.front();
}

TEST(Durations, ReadClockUnitAndPlainForms) {
  // Results are in hours: "10:00:36" is 10 + 36/3600 = 10.01, and "225 min" is 225/60 = 3.75. A
  // plain number counts as hours. The clock form needs two digits of minutes below 60, so "3:5"
  // and "3:75" are refused, as is "3h45", whose last number has no unit.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"3:45", 3.75},          {"0:30", 0.5},        {"10:00:36", 10.01},     {"3h 45m", 3.75},
      {"3 h 45 min", 3.75},    {"225 min", 3.75},    {"225 mins", 3.75},      {"1 hour 30 minutes", 1.5},
      {"2hrs", 2},             {"90m", 1.5},         {"3.75", 3.75},          {"4", 4},
      {"3:75", std::nullopt},  {"3:5", std::nullopt}, {"3 days", std::nullopt}, {"h", std::nullopt},
      {"-2", std::nullopt},    {"", std::nullopt},   {"3h45", std::nullopt},
  };
  for (const auto& [text, hours] : cases) {
    auto read = read_duration(text, NumberStyle::DecimalPoint);
    // Must stop the test on a mismatch, because the next check dereferences the result.
    ASSERT_EQ(read.has_value(), hours.has_value()) << text;
    if (hours) {
      // Compared with a tolerance, since sums of sixtieths need not be exact in binary.
      EXPECT_NEAR(*read, *hours, 1e-9) << text;
    }
  }
  // The number style applies to a plain number and to one with a unit.
  EXPECT_EQ(read_duration("2,5", NumberStyle::DecimalComma), 2.5);
  EXPECT_EQ(read_duration("2,5 h", NumberStyle::DecimalComma), 2.5);
}

TEST(Durations, TimesOfDayAndHoursBetweenThem) {
  // A time is given in minutes since midnight: "12:05 a.m." is 5 and "1:15 AM" is 75. Seconds are
  // dropped, so 19:30:59 is still 1170. A date may stand in front, but other words after the time
  // make it unreadable.
  const std::pair<const char*, std::optional<int>> times[] = {
      {"19:30", 19 * 60 + 30},  {"7:30 PM", 19 * 60 + 30}, {"7:30pm", 19 * 60 + 30}, {"12:05 a.m.", 5},
      {"12:00 PM", 12 * 60},    {"1:15 AM", 75},           {"2021-03-04 19:30:59", 19 * 60 + 30},
      {"2021-03-04T01:02:03Z", 62}, {"0:00", 0},
      {"24:00", std::nullopt},  {"13:00 PM", std::nullopt}, {"19:60", std::nullopt}, {"1930", std::nullopt},
      {"19:30 tomorrow", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [text, minutes] : times) EXPECT_EQ(read_time_of_day(text), minutes) << text;

  EXPECT_DOUBLE_EQ(hours_between(19 * 60 + 30, 23 * 60 + 45), 4.25);
  // The end, 75, is earlier than the start, 1170, so it belongs to the next day: 75 + 1440 - 1170
  // = 345 minutes, or 5.75 hours.
  EXPECT_DOUBLE_EQ(hours_between(19 * 60 + 30, 75), 5.75);  // past midnight
  // Equal times give no hours, not a full day.
  EXPECT_DOUBLE_EQ(hours_between(600, 600), 0);
}

TEST(Stakes, GiveTheBigBlind) {
  // With several parts the second is the big blind, so "1/2/5" gives 2 and not 5. A number after a
  // game's name is divided by 100, as "NL200" gives 2, while a bare "2" is the big blind itself.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"1/2", 2},          {"$2/$5", 5},         {"5-10", 10},          {"NL200", 2},
      {"PLO 100", 1},      {"0.50/1 NLH", 1},    {"NLH 1/3", 3},        {"1/2/5", 2},
      {"2", 2},            {"$1,000/$2,000", 2000},
      {"MTT", std::nullopt}, {"", std::nullopt}, {"-5", std::nullopt}, {"1/x", std::nullopt},
  };
  for (const auto& [text, big_blind] : cases)
    EXPECT_EQ(big_blind_of_stakes(text, NumberStyle::DecimalPoint), big_blind) << text;
  EXPECT_EQ(big_blind_of_stakes("0,50/1,00", NumberStyle::DecimalComma), 1.0);
}

TEST(Stakes, EveryBlindOfTheText) {
  struct Case {
    const char* text;
    std::optional<double> small_blind, big_blind, straddle;  // big_blind nullopt: not stakes
  };
  // One unreadable part refuses the whole text: "1/2/x" does not fall back to 1/2. Where the text
  // gives just the big blind, the small blind stays unset instead of being worked out.
  const Case cases[] = {
      {"1/2", 1, 2, std::nullopt},      {"2/5 PLO", 2, 5, std::nullopt},  {"5/10/20", 5, 10, 20},
      {"$0.50/$1", 0.5, 1, std::nullopt}, {"NL200", std::nullopt, 2, std::nullopt},
      {"2", std::nullopt, 2, std::nullopt}, {"1/2/x", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto stakes = read_stakes(c.text, NumberStyle::DecimalPoint);
    ASSERT_EQ(stakes.has_value(), c.big_blind.has_value()) << c.text;
    // Text that is not stakes has no blinds to compare.
    if (!stakes) continue;
    EXPECT_EQ(stakes->small_blind, c.small_blind) << c.text;
    EXPECT_EQ(stakes->big_blind, *c.big_blind) << c.text;
    EXPECT_EQ(stakes->straddle, c.straddle) << c.text;
  }
}

TEST(TypeValues, UsualNamesAndTheUsersMap) {
  // Upper and lower case are alike. A name that is not known gives nullopt and no default type, so
  // "Home game" is left for the user's map.
  const std::pair<const char*, std::optional<std::string>> usual[] = {
      {"Cash Game", "Cash"},  {"RING", "Cash"},      {"Live Cash", "Cash"},      {"cash", "Cash"},
      {"Tournament", "Tournament"}, {"MTT", "Tournament"}, {"S&G", std::nullopt}, {"sng", "Tournament"},
      {"Sit & Go", "Tournament"}, {"Tourney", "Tournament"}, {"Home game", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [value, type] : usual) EXPECT_EQ(usual_type_for(value), type) << value;

  TypeMap map;
  // The lookup ignores case and takes a hyphen for a space, so "home-game" finds this entry.
  map.set("Home Game", "Cash");
  map.set("MTT", "");  // the user skips these rows
  EXPECT_EQ(map.type_for("home-game"), "Cash");
  // An empty type is an answer of its own: the map's entry wins over the usual "Tournament". It
  // differs from the nullopt for "Razz", which neither the map nor the usual names know.
  EXPECT_EQ(map.type_for("mtt"), "");
  EXPECT_EQ(map.type_for("Ring"), "Cash");  // not in the map: the usual type
  EXPECT_EQ(map.type_for("Razz"), std::nullopt);
}

TEST(CsvDelimiter, MostFrequentOutsideQuotesInTheFirstLine) {
  // The second line of the first case has four semicolons, but the two commas of its first line
  // decide. In the fourth, the semicolons are inside quotes, so the one comma outside them wins.
  // Text without any delimiter falls back to the comma.
  const std::pair<std::string_view, char> cases[] = {
      {"a,b,c\n1;2;3;4;5", ','},
      {"a;b;c\n", ';'},
      {"a\tb\tc", '\t'},
      {"\"x;y;z\",b\n", ','},
      {"a;\"b,c,d\";e\r\n", ';'},
      {"single\n", ','},
      {"", ','},
  };
  for (const auto& [text, delimiter] : cases) EXPECT_EQ(detect_delimiter(text), delimiter) << text;
}

}  // namespace
}  // namespace varnio
