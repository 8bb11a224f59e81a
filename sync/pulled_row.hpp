#pragma once
// The reading rules a record from the server must pass before the pull
// applies it: the rules every local write passes (store/records), and the
// exact JSON forms the server's columns give (amounts as numbers, texts as
// text, `deleted` as a real boolean, dates as YYYY-MM-DD, start times as
// HH:MM). A record that fails would be stored as sent and then fail the
// first edit of it, so it is not applied at all.
#include <optional>
#include <string>

#include "base/json.hpp"

namespace varnio {

// Why `row` cannot be applied, in words for the user; nullopt when it can.
std::optional<std::string> pulled_row_problem(const Json& row);

}  // namespace varnio
