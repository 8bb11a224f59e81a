#pragma once
// The checks a row from the server passes in every synced table, before the
// table's own reading rules: the bookkeeping every synced row carries, and
// the exact JSON form of each field as its server column gives it.
#include <optional>
#include <string>

#include "base/errors.hpp"
#include "base/json.hpp"
#include "store/record_fields.hpp"
#include "store/synced_tables.hpp"

namespace varnio {

// What every synced table's rows need beside their fields: to be an object,
// a real boolean `deleted` and a readable `updated_at`.
std::optional<std::string> synced_row_bookkeeping_problem(const Json& row);

// Why `value` does not have the JSON form of `field`'s column (text, a finite
// number, a JSON integer: not 2.5 nor "3" for a whole number), in words that
// open with `label`; nullopt when it has it. Null passes for an optional
// field; a required one's column never holds it.
std::optional<std::string> pulled_form_problem(const RecordField& field, const std::string& label, const Json& value);

// A required field must come in the JSON form its server column gives:
// text, a finite number, or a whole number (the reading rules also take
// looser forms from the page, such as `true` for 1 or "5" for 5). An
// optional field is the reading rules' to read.
std::optional<std::string> required_forms_problem(const LocalSyncedTable& table, const Json& row);

// Why a row of a table made from its description (every synced table but
// the sessions) cannot be applied: the bookkeeping, the required fields'
// forms, then the table's reading rule `read`, which throws ValidationError.
template <typename Read>
std::optional<std::string> pulled_table_row_problem(const LocalSyncedTable& table, const Json& row, Read&& read) {
  if (auto problem = synced_row_bookkeeping_problem(row)) return problem;
  if (auto problem = required_forms_problem(table, row)) return problem;
  try {
    read(row);
  } catch (const ValidationError& e) {
    return e.what();
  }
  return std::nullopt;
}

}  // namespace varnio
