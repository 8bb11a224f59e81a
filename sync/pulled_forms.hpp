#pragma once
// The checks a row from the server passes in every synced table, before the
// table's own reading rules: the bookkeeping every synced row carries, and
// the exact JSON form of each field as its server column gives it.
#include <optional>
#include <string>

#include "base/json.hpp"
#include "store/record_fields.hpp"

namespace varnio {

// What every synced table's rows need beside their fields: to be an object,
// a real boolean `deleted` and a readable `updated_at`.
std::optional<std::string> synced_row_bookkeeping_problem(const Json& row);

// Why `value` does not have the JSON form of `field`'s column (text, a finite
// number, a JSON integer: not 2.5 nor "3" for a whole number), in words that
// open with `label`; nullopt when it has it. Null passes for an optional
// field; a required one's column never holds it.
std::optional<std::string> pulled_form_problem(const RecordField& field, const std::string& label, const Json& value);

}  // namespace varnio
