/*
 * The checks return a message for the first fault and nullopt for none; the bookkeeping check runs
 * first, so the field checks can count on an object.
 */
#include "sync/pulled_forms.hpp"

#include <cmath>

#include "sync/timestamps.hpp"

namespace varnio {

std::optional<std::string> synced_row_bookkeeping_problem(const Json& row) {
  if (!row.is_object()) return "The record is not an object.";
  if (!member_or_null(row, "deleted").is_boolean()) return "Deleted must be true or false.";
  if (ms_from_stamp(member_or_null(row, "updated_at")) == 0) return "Its time stamp cannot be read.";
  return std::nullopt;
}

std::optional<std::string> pulled_form_problem(const RecordField& field, const std::string& label, const Json& value) {
  // A required field's null goes on to the switch and fails there, being neither text nor number.
  if (value.is_null() && !field.required) return std::nullopt;
  switch (json_form(field)) {
    case JsonForm::Text:
      if (!value.is_string()) return label + " must be text.";
      break;
    case JsonForm::Number:
      // The type test must come first: get<double>() on text would throw instead of giving a
      // message.
      if (!value.is_number() || !std::isfinite(value.get<double>())) return label + " must be a number.";
      break;
    case JsonForm::Whole:
      // This tests the stored JSON type, not the value, so 2.0 is refused like 2.5.
      if (!value.is_number_integer()) return label + " must be a whole number.";
      break;
  }
  return std::nullopt;
}

std::optional<std::string> required_forms_problem(const LocalSyncedTable& table, const Json& row) {
  for (const RecordField& field : table.fields) {
    if (!field.required) continue;
    if (auto problem = pulled_form_problem(field, field.label, member_or_null(row, field.name))) return problem;
  }
  return std::nullopt;
}

}  // namespace varnio
