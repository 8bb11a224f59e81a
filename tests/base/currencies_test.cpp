// The currency table and the readings of a currency written as a code or a sign.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/currencies.hpp"

namespace varnio {
namespace {

// Pins the currency table from two sides: the lookup by exact code, which answers a null pointer
// for lower case or an unknown code, and the looser reading of text, which trims, ignores case and
// gives no value for a sign that several currencies share. Other tests walk the whole table to
// show that its rows can be found and that readings lead back into it.
TEST(Currencies, TheTableHoldsTheMinorUnitsOfEachCode) {
  struct Case {
    const char* code;
    int minor_units;
  };
  for (const Case& c : {Case{"JPY", 0}, Case{"KRW", 0}, Case{"CLP", 0}, Case{"USD", 2}, Case{"EUR", 2},
                        Case{"GBP", 2}, Case{"KWD", 3}, Case{"BHD", 3}, Case{"TND", 3}}) {
    const Currency* currency = find_currency(c.code);
    // Stops the test here, since the next lines dereference the pointer.
    ASSERT_NE(currency, nullptr) << c.code;
    EXPECT_EQ(currency->code, c.code);
    EXPECT_EQ(currency->minor_units, c.minor_units) << c.code;
  }
  for (const char* unknown : {"usd", "XAU", "XXX", "HRK", "EU", "EURO", ""}) EXPECT_EQ(find_currency(unknown), nullptr) << unknown;
  EXPECT_EQ(find_currency("EUR")->symbol, "€");
  EXPECT_EQ(find_currency("GBP")->name, "Pound Sterling");
}

TEST(Currencies, EveryCodeIsThreeCapitalLettersAndListedOnce) {
  std::set<std::string_view> codes;
  for (const Currency& currency : active_currencies()) {
    EXPECT_EQ(currency.code.size(), 3u);
    for (char c : currency.code) EXPECT_TRUE(c >= 'A' && c <= 'Z') << currency.code;
    // The insertion reports false for a code already in the set, which is how a duplicate row
    // shows.
    EXPECT_TRUE(codes.insert(currency.code).second) << currency.code;
    EXPECT_FALSE(currency.name.empty()) << currency.code;
    EXPECT_FALSE(currency.symbol.empty()) << currency.code;
    // Addresses are compared, not contents: the lookup must hand out the table's own row, and
    // active_currencies must iterate over that same table.
    EXPECT_EQ(find_currency(currency.code), &currency);
  }
  // Also keeps the loop above from passing on an empty table.
  EXPECT_GT(codes.size(), 140u);
}

TEST(Currencies, ACodeOrASignOfOneCurrencyReadsAsItsCode) {
  struct Case {
    const char* text;
    std::optional<std::string> code;
  };
  const Case cases[] = {
      {"EUR", "EUR"}, {"eur", "EUR"}, {" Usd ", "USD"}, {"€", "EUR"},  {"£", "GBP"},   {"US$", "USD"},
      {"CA$", "CAD"}, {"A$", "AUD"},  {"R$", "BRL"},    {"₹", "INR"},  {"zł", "PLN"},  {"CN¥", "CNY"},
      {"$", std::nullopt},   // a dollar or a peso
      {"¥", std::nullopt},   // yen or yuan
      {"kr", std::nullopt},  // four crowns
      {"C$", std::nullopt},  // Canada's or Nicaragua's
      {"chips", std::nullopt}, {"", std::nullopt}, {"EURO", std::nullopt}, {"XAU", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(currency_code_of(c.text), c.code) << c.text;
    // Both readers must agree on every case, the refusals included.
    EXPECT_EQ(wallet_currency_code(c.text), c.code) << c.text;
  }
}

TEST(Currencies, EverySignNamesACodeOfTheTable) {
  // Each sign reading's code is in the table: read every sign the table shows too.
  for (const Currency& currency : active_currencies()) {
    std::optional<std::string> read = currency_code_of(currency.symbol);
    // A shared symbol such as a bare $ reads as nothing and is passed over; only a reading that
    // names a code is checked.
    if (read) EXPECT_NE(find_currency(*read), nullptr) << currency.symbol;
  }
  // These signs must give a reading. A missing one becomes the empty code, for which find_currency
  // returns null, so it fails here as well.
  for (const char* sign : {"€", "£", "US$", "CA$", "A$", "AU$", "NZ$", "HK$", "S$", "MX$", "NT$", "R$", "₹", "₩",
                           "₽", "₺", "₪", "₫", "₱", "฿", "₴", "₦", "zł", "Kč", "Ft"})
    EXPECT_NE(find_currency(currency_code_of(sign).value_or("")), nullptr) << sign;
}

TEST(Currencies, TheDollarsAreTheCurrenciesNamedDollar) {
  std::set<std::string_view> dollars;
  for (const Currency* currency : dollar_currencies()) dollars.insert(currency->code);
  for (const char* code : {"USD", "CAD", "AUD", "NZD", "HKD", "SGD", "TWD"}) EXPECT_TRUE(dollars.count(code)) << code;
  for (const char* code : {"MXN", "EUR", "ARS"}) EXPECT_FALSE(dollars.count(code)) << code;
}

}  // namespace
}  // namespace varnio
