#include "api/entered_amounts.hpp"

#include "base/values.hpp"
#include "transfer/readers/number_styles.hpp"

namespace varnio {

Json with_entered_amounts(Json fields) {
  if (!fields.is_object()) return fields;
  // "amount" is a ledger entry's; the others a session's.
  for (const char* member : {"buy_in", "cash_out", "big_blind", "expenses", "small_blind", "straddle", "bounties",
                             "amount"}) {
    auto it = fields.find(member);
    if (it == fields.end() || !it->is_string()) continue;
    const std::string& text = it->get_ref<const std::string&>();
    if (trim(text).empty() || parse_decimal(text)) continue;  // read as before
    auto amount = read_amount(text, NumberStyle::DecimalPoint);
    if (!amount) amount = read_amount(text, NumberStyle::DecimalComma);
    if (amount) *it = *amount;
  }
  return fields;
}

}  // namespace varnio
