#pragma once
// The reading rules a record from the server must pass before the pull
// applies it: the rules every local write passes (store/records), and the
// exact JSON forms the server's columns give (each synced field's form as its
// row in RECORD_FIELDS has it: amounts as numbers, whole numbers as JSON
// integers, texts as text; `deleted` as a real boolean, start times as HH:MM). A record that
// fails would be stored as sent and then fail the first edit of it, so it is
// not applied at all. A date passes as the operations take it (a month or a
// day may have one digit): other devices of this program store and push
// such dates.
#include <optional>
#include <string>

#include "base/json.hpp"

namespace varnio {

// Why a pulled session `row` cannot be applied, in words for the user; nullopt when it can.
std::optional<std::string> pulled_row_problem(const Json& row);

}  // namespace varnio
