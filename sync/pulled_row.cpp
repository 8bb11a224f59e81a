#include "sync/pulled_row.hpp"

#include <cmath>

#include "base/errors.hpp"
#include "store/record_fields.hpp"
#include "store/records.hpp"
#include "store/session_details.hpp"
#include "sync/timestamps.hpp"

namespace varnio {

namespace {

// The form a synced field must have in the server's answer: the JSON form of
// its row (a whole number as a JSON integer, not 2.5 nor "3").
std::optional<std::string> form_problem(const RecordField& field, const Json& value) {
  if (value.is_null()) return std::nullopt;  // required fields are the reading rules' to ask for
  switch (json_form(field)) {
    case JsonForm::Text:
      if (!value.is_string()) return std::string(field.label) + " must be text.";
      break;
    case JsonForm::Number:
      if (!value.is_number() || !std::isfinite(value.get<double>())) return std::string(field.label) + " must be a number.";
      break;
    case JsonForm::Whole:
      if (!value.is_number_integer()) return std::string(field.label) + " must be a whole number.";
      break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> synced_row_bookkeeping_problem(const Json& row) {
  if (!row.is_object()) return "The record is not an object.";
  if (!member_or_null(row, "deleted").is_boolean()) return "Deleted must be true or false.";
  if (ms_from_stamp(member_or_null(row, "updated_at")) == 0) return "Its time stamp cannot be read.";
  return std::nullopt;
}

std::optional<std::string> pulled_row_problem(const Json& row) {
  if (auto problem = synced_row_bookkeeping_problem(row)) return problem;
  try {
    // A null location is the server's "none"; the reading rules take none
    // as a missing member.
    if (member_or_null(row, "location").is_null()) {
      Json without = row;
      without.erase("location");
      record_values(without);
    } else {
      record_values(row);
    }
  } catch (const ValidationError& e) {
    return e.what();
  }
  // What the rules read leniently from the page ("3" as 3, 2.5 cut to 2,
  // "7:30" as 07:30) the server's columns give in one exact form.
  for (const RecordField& field : RECORD_FIELDS)
    if (field.synced)
      if (auto problem = form_problem(field, member_or_null(row, field.name))) return problem;
  if (const Json& start = member_or_null(row, "start_time"); start.is_string()) {
    if (read_start_time(start.get_ref<const std::string&>()) != start.get_ref<const std::string&>())
      return std::string(RECORD_FIELDS[FIELD_START_TIME].label) + " " + START_TIME_FORM;
  }
  return std::nullopt;
}

}  // namespace varnio
