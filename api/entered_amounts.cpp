#include "api/entered_amounts.hpp"

#include "base/errors.hpp"
#include "base/values.hpp"
#include "store/db.hpp"
#include "store/record_fields.hpp"
#include "store/settings.hpp"

namespace varnio {

namespace {

struct AmountMember {
  const char* name;
  const char* label;
};

// The amounts of a session (the fields its table marks as amounts), then a
// ledger entry's two.
constexpr size_t SESSION_AMOUNT_COUNT = [] {
  size_t count = 0;
  for (const RecordField& field : RECORD_FIELDS) count += field.amount;
  return count;
}();
constexpr std::array<AmountMember, SESSION_AMOUNT_COUNT + 2> AMOUNT_MEMBERS = [] {
  std::array<AmountMember, SESSION_AMOUNT_COUNT + 2> members{};
  size_t at = 0;
  for (const RecordField& field : RECORD_FIELDS)
    if (field.amount) members[at++] = {field.name, field.label};
  members[at++] = {"amount", "Amount"};
  members[at] = {"received_amount", "Received amount"};
  return members;
}();

const char* outcome_name(EnteredAmount::Outcome outcome) {
  switch (outcome) {
    case EnteredAmount::Empty: return "empty";
    case EnteredAmount::Plain: return "plain";
    case EnteredAmount::OtherStyle: return "other_style";
    case EnteredAmount::Ambiguous: return "ambiguous";
    case EnteredAmount::BadGrouping: return "bad_grouping";
    case EnteredAmount::Unreadable: break;
  }
  return "unreadable";
}

Json number_or_null(const std::optional<double>& value) { return value ? Json(*value + 0.0) : Json(nullptr); }

}  // namespace

NumberStyle entry_number_style(const std::string& db_file) {
  Connection conn = get_conn(db_file);
  std::optional<std::string> name = read_setting(conn, setting_key::ENTRY_NUMBER_STYLE);
  std::optional<NumberStyle> style = name ? number_style_named(*name) : std::nullopt;
  return style.value_or(NumberStyle::DecimalPoint);
}

std::string set_entry_number_style(const std::string& db_file, const Json& name) {
  std::optional<NumberStyle> style = name.is_string() ? number_style_named(name.get<std::string>()) : std::nullopt;
  if (!style) throw ValidationError("Number style must be \"1,234.56\" or \"1.234,56\".");
  Connection conn = get_conn(db_file);
  write_setting(conn, setting_key::ENTRY_NUMBER_STYLE, number_style_name(*style));
  conn.commit();
  return number_style_name(*style);
}

Json entered_amount_reading(const Json& text, NumberStyle style) {
  if (!text.is_string()) throw ValidationError("The amount to read must be text.");
  EnteredAmount read = read_entered_amount(text.get_ref<const std::string&>(), style);
  return Json{{"outcome", outcome_name(read.outcome)},
              {"amount", number_or_null(read.amount)},
              {"other", number_or_null(read.other)},
              {"suggestion", read.suggestion.empty() ? Json(nullptr) : Json(read.suggestion)},
              {"number_style", number_style_name(style)}};
}

Json with_entered_amounts(Json fields, NumberStyle style) {
  if (!fields.is_object()) return fields;
  for (const AmountMember& member : AMOUNT_MEMBERS) {
    auto it = fields.find(member.name);
    if (it == fields.end() || !it->is_string()) continue;
    const std::string text = it->get<std::string>();
    EnteredAmount read = read_entered_amount(text, style);
    if (read.outcome == EnteredAmount::BadGrouping)
      throw ValidationError(std::string(member.label) + " \"" + std::string(trim(text)) +
                                "\" does not group its digits by three. Did you mean " + read.suggestion + "?",
                            member.name, error_code::BAD_GROUPING);
    if (!read.amount) continue;  // empty or unreadable: the record's rules answer
    if (std::string_view(member.name) == RECORD_FIELDS[FIELD_CASH_OUT].name && *read.amount < 0)
      throw ValidationError("Cash-out must not be negative.",
                            member.name, error_code::BELOW_MIN);
    *it = *read.amount + 0.0;
  }
  return fields;
}

Json with_entered_amounts(const std::string& db_file, Json fields) {
  return with_entered_amounts(std::move(fields), entry_number_style(db_file));
}

}  // namespace varnio
