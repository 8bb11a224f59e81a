// The currency written beside an amount, and the amount left for the
// amount reader.
#include <gtest/gtest.h>

#include "transfer/readers/amount_currency.hpp"
#include "transfer/readers/number_styles.hpp"

namespace varnio {
namespace {

// Splits an amount's text into a currency and a remaining number, then passes that number to the
// amount reader to see that the two steps fit together. A text whose currency can't be made out
// must come back unchanged and goes no further.
TEST(AmountCurrency, ACodeOrASignBesideTheDigitsIsRead) {
  using K = AmountCurrency::Kind;
  struct Case {
    const char* text;
    K kind;
    const char* code;
    double amount;  // what the amount reader makes of the rest (decimal point style)
  };
  // A minus sign or parentheses around the currency must survive its removal: "(£45.00)" still
  // reads as -45. A "$" alone gets its own kind and no code, and a currency written twice, as in
  // "€50 EUR", is unread.
  const Case cases[] = {
      {"€50", K::Code, "EUR", 50},           {"50 EUR", K::Code, "EUR", 50},
      {"50eur", K::Code, "EUR", 50},         {"US$50", K::Code, "USD", 50},
      {"-US$ 1,200.50", K::Code, "USD", -1200.5}, {"(£45.00)", K::Code, "GBP", -45},
      {"£-3", K::Code, "GBP", -3},           {"CA$.50", K::Code, "CAD", 0.5},
      {"1,234.50 zł", K::Code, "PLN", 1234.5}, {"$50", K::BareDollar, "", 50},
      {"-$1,200.50", K::BareDollar, "", -1200.5}, {"50", K::None, "", 50},
      {"-1,200", K::None, "", -1200},       {"50 chips", K::Unread, "", 0},
      {"C$5", K::Unread, "", 0},            {"€50 EUR", K::Unread, "", 0},
  };
  for (const Case& c : cases) {
    AmountCurrency read = currency_of_amount(c.text);
    EXPECT_EQ(read.kind, c.kind) << c.text;
    EXPECT_EQ(read.code, c.code) << c.text;
    if (c.kind == K::Unread) {
      EXPECT_EQ(read.number, c.text) << "left as written";
      // The 0 in the unread cases is only a filler, so it must not reach the comparison below.
      continue;
    }
    std::optional<double> amount = read_amount(read.number, NumberStyle::DecimalPoint);
    ASSERT_TRUE(amount) << c.text << " -> " << read.number;
    // Exact comparison works because the expected values, such as 1200.5, have exact binary forms.
    EXPECT_EQ(*amount, c.amount) << c.text;
  }
}

}  // namespace
}  // namespace varnio
