#pragma once
// The reading rules a deal or a deal entry from the server must pass before
// the pull applies it: the JSON form of each required field's server column,
// made from the table's field rows (store/deal_tables.hpp), then the rules of
// the local writes (store/deals.hpp).
#include <optional>
#include <string>

#include "base/json.hpp"

namespace varnio {

std::optional<std::string> pulled_deal_problem(const Json& row);
std::optional<std::string> pulled_deal_entry_problem(const Json& row);

}  // namespace varnio
