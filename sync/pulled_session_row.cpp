#include "sync/pulled_session_row.hpp"

#include "base/errors.hpp"
#include "store/record_fields.hpp"
#include "store/records.hpp"
#include "store/session_details.hpp"
#include "sync/pulled_forms.hpp"

namespace varnio {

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
      if (auto problem = pulled_form_problem(field, field.label, member_or_null(row, field.name))) return problem;
  if (const Json& start = member_or_null(row, "start_time"); start.is_string()) {
    if (read_start_time(start.get_ref<const std::string&>()) != start.get_ref<const std::string&>())
      return std::string(RECORD_FIELDS[FIELD_START_TIME].label) + " " + START_TIME_FORM;
  }
  return std::nullopt;
}

}  // namespace varnio
