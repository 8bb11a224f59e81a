// The shared reading rules: given, numbers, integers, dates, rounding, number text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "base/errors.hpp"
#include "base/values.hpp"

using namespace varnio;

// Fixes how loosely typed JSON fields are read: whether a value counts as given, then as a number,
// a whole number or a date, and how numbers are rounded and written. parse_decimal answers
// unreadable text with no value, while read_number and read_integer throw a ValidationError that
// opens with the field name passed in. Null, false, zero and anything empty count as not given.
TEST(Given, FollowsTheRules) {
  EXPECT_FALSE(is_given(Json()));
  EXPECT_FALSE(is_given(Json(false)));
  EXPECT_FALSE(is_given(Json(0)));
  EXPECT_FALSE(is_given(Json(0.0)));
  EXPECT_FALSE(is_given(Json("")));
  EXPECT_FALSE(is_given(Json::array()));
  EXPECT_FALSE(is_given(Json::object()));
  // Text is judged by its length alone: "0" and blanks are not empty, so they are given, unlike
  // the number 0.
  EXPECT_TRUE(is_given(Json("0")));
  EXPECT_TRUE(is_given(Json("   ")));
  EXPECT_TRUE(is_given(Json(true)));
  EXPECT_TRUE(is_given(Json(-0.5)));
  EXPECT_TRUE(is_given(Json::array({0})));
  // With a key, a missing member is not given, and neither is a member asked of something that is
  // no object; neither case throws.
  EXPECT_FALSE(is_given(Json{{"a", 1}}, "b"));
  EXPECT_FALSE(is_given(Json(5), "a"));
}

TEST(ReadingNumbers, DecimalText) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  // Blanks around the number are dropped, but all the rest must belong to it. The two ends of the
  // range differ: 1e-400 is too small for a double and reads as 0, while 1e400 is too large and is
  // refused.
  const Case cases[] = {
      {"12", 12},      {" -3.5 ", -3.5}, {"+4", 4},        {"5.", 5},        {".5", 0.5},       {"1e3", 1000},
      {"2.5E-1", 0.25}, {"\t7\n", 7},    {"1e-400", 0},    {"", std::nullopt}, {" ", std::nullopt},
      {".", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"Infinity", std::nullopt},
      {"1_000", std::nullopt}, {"1,5", std::nullopt}, {"1.2.3", std::nullopt}, {"e5", std::nullopt},
      {"1e", std::nullopt}, {"0x10", std::nullopt}, {"--1", std::nullopt}, {"1e400", std::nullopt},
      {"12abc", std::nullopt}, {"1 2", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_decimal(c.text), c.expected) << "text: '" << c.text << "'";
}

TEST(ReadingNumbers, JsonValues) {
  EXPECT_EQ(read_number(Json(3), "X"), 3);
  EXPECT_EQ(read_number(Json(2.5), "X"), 2.5);
  EXPECT_EQ(read_number(Json(" 8 "), "X"), 8);
  // A boolean is no number here: true does not read as 1.
  for (const Json& bad : {Json(), Json(true), Json("abc"), Json::array(), Json::object()}) {
    try {
      read_number(bad, "Buy-in");
      ADD_FAILURE() << "read " << bad.dump();
    } catch (const ValidationError& e) {
      EXPECT_STREQ(e.what(), "Buy-in must be a number.");
    }
  }
}

// A JSON number needs only a value without a fraction, so 12.0 reads as 12. Text must be plain
// digits with an optional sign, so "7.0" and "1e3" are refused although their values are whole.
TEST(ReadingIntegers, TextAndNumbers) {
  EXPECT_EQ(read_integer(Json(12.0), "N"), 12);
  EXPECT_EQ(read_integer(Json(-12.0), "N"), -12);
  EXPECT_EQ(read_integer(Json(-0.0), "N"), 0);
  EXPECT_EQ(read_integer(Json(" 12 "), "N"), 12);
  EXPECT_EQ(read_integer(Json("-7"), "N"), -7);
  EXPECT_EQ(read_integer(Json("+7"), "N"), 7);
  EXPECT_EQ(read_integer(Json("-9223372036854775808"), "N"), INT64_MIN);
  // Even -1e-300 counts as a fraction and may not slip through as 0. The double
  // 9223372036854775808.0 is 2^63, one past INT64_MAX, so the range has to be checked before any
  // conversion.
  for (const Json& bad : {Json(12.9), Json(-12.9), Json(1.5), Json(0.5), Json(-1e-300), Json("12.9"), Json("7.0"),
                          Json("1e3"), Json(""), Json("1_000"), Json("9223372036854775808"), Json(1e300),
                          Json(9223372036854775808.0), Json(), Json(false)})
    EXPECT_THROW(read_integer(bad, "N"), ValidationError) << bad.dump();
}

// The JSON parser keeps integers above INT64_MAX as unsigned. Converted straight to int64_t,
// 18446744073709551615 would come out as -1 instead of being refused.
TEST(ReadingIntegers, UnsignedJsonAboveTheSignedRangeIsNoWholeNumber) {
  EXPECT_EQ(read_integer(Json::parse("9223372036854775807"), "N"), INT64_MAX);
  for (const char* text : {"9223372036854775808", "18446744073709551615"}) {
    try {
      read_integer(Json::parse(text), "Field size");
      ADD_FAILURE() << text << " was read";
    } catch (const ValidationError& e) {
      EXPECT_STREQ(e.what(), "Field size must be a whole number.") << text;
    }
  }
}

// Every amount is read through read_number: the bound holds for JSON numbers
// and for text alike, at exactly 10^12 either way; the decimals are kept.
TEST(ReadingNumbers, AmountsLieWithinATrillionEitherWay) {
  const std::pair<Json, double> taken[] = {
      {Json(1e12), 1e12},           {Json(-1e12), -1e12},        {Json("1000000000000"), 1e12},
      {Json(" -1e12 "), -1e12},     {Json(999999999999.99), 999999999999.99},
      {Json("0.12345678"), 0.12345678}, {Json(1e-9), 1e-9},      {Json("123.4567"), 123.4567},
  };
  for (const auto& [value, expected] : taken) EXPECT_EQ(read_number(value, "Buy-in"), expected) << value.dump();
  // Doubles near 10^12 lie about 0.0001 apart, so an excess of 0.001 is still seen and refused.
  for (const Json& beyond : {Json(1e308), Json(-1e308), Json(1.0000000000001e12), Json("1000000000000.001"),
                             Json("-1e13"), Json(std::numeric_limits<double>::max())}) {
    try {
      read_number(beyond, "Buy-in");
      ADD_FAILURE() << "read " << beyond.dump();
    } catch (const ValidationError& e) {
      EXPECT_STREQ(e.what(), "Buy-in must lie between -1,000,000,000,000 and 1,000,000,000,000.") << beyond.dump();
    }
  }
  EXPECT_TRUE(within_amount_limit(-1e12));
  // NaN compares false with everything, so the limit must be a test for lying inside; asking
  // whether the value lies outside would let it through.
  EXPECT_FALSE(within_amount_limit(std::nan("")));
  EXPECT_FALSE(within_amount_limit(INFINITY));
}

TEST(DateForm, AcceptsOnlyRealDatesInTheForm) {
  // The year takes four digits, the month one or two. Only the day may be padded with a blank, as
  // in "2024-03- 7".
  for (const char* good : {"2024-02-29", "2024-3-7", "2024-03- 7", "0001-01-01", "9999-12-31", "2000-02-29", "2024-1-05"})
    EXPECT_TRUE(is_date_form(good)) << good;
  // Nothing is trimmed here, unlike in the number readings, and the day must exist in its month
  // and year.
  for (const char* bad : {"2023-02-29", "2024-13-01", "2024-00-10", " 2024-03-07", "2024-03-07 ", "1900-02-29",
                          "0000-01-01", "24-03-07", "2024-003-07", "2024-03-", "2024-03-007", "2024/03/07",
                          "2024-04-31", "2024-03-  7", "2024-03-7 ", "2024- 3-07", "abcd-01-01", ""})
    EXPECT_FALSE(is_date_form(bad)) << bad;
}

// Only a true tie goes to the even digit: 0.125 is exact in binary and gives 0.12, 0.375 gives
// 0.38. 2.675 is stored slightly below its text and gives 2.67; multiplying by 100 first would
// round it to 267.5 and end at 2.68.
TEST(Rounding, HalfEvenOnTheExactDouble) {
  struct Case {
    double value;
    int decimals;
    double expected;
  };
  const Case cases[] = {
      {0.125, 2, 0.12},   {0.375, 2, 0.38},   {2.675, 2, 2.67},     {1.005, 2, 1.0},  {-0.125, 2, -0.12},
      {0.004, 2, 0.0},    {0.012, 2, 0.01},   {66.66666, 1, 66.7},  {0.25, 1, 0.2},   {0.35, 1, 0.3},
      {1234567.891, 2, 1234567.89}, {1e17, 2, 1e17}, {2.5, 0, 2.0},  {3.5, 0, 4.0},   {-2.345, 2, -2.35},
  };
  for (const auto& c : cases) EXPECT_EQ(round_to(c.value, c.decimals), c.expected) << c.value;
}

// Writes the fewest digits that read back as the same double. Plain notation runs from 0.0001 to
// just under 1e16, and whole values there keep a ".0"; outside it the exponent has a sign and at
// least two digits.
TEST(NumberText, ShortestRoundTrip) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {1500, "1500.0"}, {0, "0.0"},          {2500.5, "2500.5"}, {0.1, "0.1"},         {1e16, "1e+16"},
      {5e-05, "5e-05"}, {0.0001, "0.0001"},  {1.5e-07, "1.5e-07"}, {123456789012345.6, "123456789012345.6"},
      {9999999999999998, "9999999999999998.0"}, {1.2345e20, "1.2345e+20"}, {1e100, "1e+100"}, {-2.5, "-2.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text);
}
