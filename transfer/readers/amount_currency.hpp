#pragma once
// The currency written beside an amount: "€50", "50 EUR", "US$50",
// "-$1,200.50", "(45,00 €)", "1.234,50 zł". A code (any letter case) or a
// sign naming one currency alone (base/currencies.hpp) gives its code; a
// "$" alone is a dollar of some country or a peso, which the caller must
// settle; anything else beside the digits is not read here.
#include <string>
#include <string_view>

namespace varnio {

struct AmountCurrency {
  enum Kind {
    None,        // no currency written: "50", "-1,200.50"
    Code,        // `code` names it
    BareDollar,  // "$" alone
    Unread,      // letters or signs this reader does not know ("50 chips", "C$5"): left to the amount reader
  } kind = None;
  std::string code;
  // The amount without the currency, for read_amount ("€-50" → "-50"). For
  // None and Unread, the text as given.
  std::string number;
};

AmountCurrency currency_of_amount(std::string_view text);

}  // namespace varnio
