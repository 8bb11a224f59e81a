#include "api/entered_amounts.hpp"

#include "base/values.hpp"
#include "store/record_fields.hpp"
#include "transfer/readers/number_styles.hpp"

namespace varnio {

namespace {

// The amounts of a session (the fields its table marks as amounts), then a
// ledger entry's two.
constexpr size_t SESSION_AMOUNT_COUNT = [] {
  size_t count = 0;
  for (const RecordField& field : RECORD_FIELDS) count += field.amount;
  return count;
}();
constexpr std::array<const char*, SESSION_AMOUNT_COUNT + 2> AMOUNT_MEMBERS = [] {
  std::array<const char*, SESSION_AMOUNT_COUNT + 2> members{};
  size_t at = 0;
  for (const RecordField& field : RECORD_FIELDS)
    if (field.amount) members[at++] = field.name;
  members[at++] = "amount";
  members[at] = "received_amount";
  return members;
}();

}  // namespace

Json with_entered_amounts(Json fields) {
  if (!fields.is_object()) return fields;
  for (const char* member : AMOUNT_MEMBERS) {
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
