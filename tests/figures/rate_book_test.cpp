// The rate look-up against hand arithmetic: the latest rate on or before a
// day, a pair derived through the euro, a missing rate, a stale one, and the
// later of two rates typed for the same day.
#include <gtest/gtest.h>

#include "figures/rate_book.hpp"

using namespace varnio;

namespace {

int64_t day(const char* date) { return *day_of_date(date); }

// USD and GBP per euro on a few days of 2024.
RateBook fixture_book() {
  RateBook book;
  book.add("USD", day("2024-01-02"), 1.10);
  book.add("USD", day("2024-01-05"), 1.25);
  book.add("GBP", day("2024-01-02"), 0.80);
  book.add("JPY", day("2024-01-02"), 160.0);
  book.add("USD", day("2024-03-01"), 1.00);
  book.add("USD", day("2024-03-01"), 1.05);  // typed again the same day: the later counts
  book.finish();
  return book;
}

}  // namespace

TEST(RateBook, FactorsByHand) {
  RateBook book = fixture_book();
  struct Case {
    const char* from;
    const char* to;
    const char* date;
    std::optional<double> factor;  // nothing: no rate
    const char* rate_date;
    bool stale;
  } cases[] = {
      // The rate of the day itself, and the latest before a day without one.
      {"USD", "EUR", "2024-01-02", 1 / 1.10, "2024-01-02", false},
      {"USD", "EUR", "2024-01-04", 1 / 1.10, "2024-01-02", false},
      {"USD", "EUR", "2024-01-05", 1 / 1.25, "2024-01-05", false},
      {"EUR", "USD", "2024-01-06", 1.25, "2024-01-05", false},
      // A pair through the base: 1 GBP = 1.25/0.80 USD on 2024-01-05.
      {"GBP", "USD", "2024-01-05", 1.25 / 0.80, "2024-01-02", false},
      // JPY: 10,000 yen = 62.50 euros at 160 per euro.
      {"JPY", "EUR", "2024-01-03", 1 / 160.0, "2024-01-02", false},
      // Before the first rate, and a currency with no rate at all.
      {"USD", "EUR", "2024-01-01", std::nullopt, "", false},
      {"CHF", "EUR", "2024-06-01", std::nullopt, "", false},
      // 31 days after its rate still fresh, 32 days stale (the older of the pair counts).
      {"GBP", "EUR", "2024-02-02", 1 / 0.80, "2024-01-02", false},
      {"GBP", "EUR", "2024-02-03", 1 / 0.80, "2024-01-02", true},
      {"GBP", "USD", "2024-03-02", 1.05 / 0.80, "2024-01-02", true},
      // Two rates typed for one day: the later.
      {"EUR", "USD", "2024-03-01", 1.05, "2024-03-01", false},
      // The same currency on both sides needs no rate.
      {"CHF", "CHF", "2024-06-01", 1.0, "2024-06-01", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "->" + c.to + " " + c.date);
    std::optional<Factor> f = book.factor(c.from, c.to, day(c.date));
    ASSERT_EQ(f.has_value(), c.factor.has_value());
    if (!f) continue;
    EXPECT_DOUBLE_EQ(f->factor, *c.factor);
    EXPECT_EQ(f->rate_day, day(c.rate_date));
    EXPECT_EQ(f->stale, c.stale);
  }
}

TEST(RateBook, ReadsOnlyRealDates) {
  EXPECT_EQ(day_of_date("1970-01-02"), 1);
  EXPECT_EQ(day_of_date("2024-3-1"), day_of_date("2024-03-01"));
  for (const char* text : {"", "2024-02-30", "2024-13-01", "24-01-01", "2024-01-01x", "2024/01/01", "2024-001-01"})
    EXPECT_FALSE(day_of_date(text)) << text;
}
