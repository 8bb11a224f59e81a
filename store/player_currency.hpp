#pragma once
// The player's currency: the one every figure is given in and the one a
// record without a currency of its own is in. Unset (the default), no
// amount is converted anywhere and the log counts as it always has. Kept on
// this computer (the `settings` table), never synced.
#include <optional>
#include <string>

#include "base/json.hpp"
#include "store/db.hpp"

namespace varnio {

// The code the setting holds, or nothing when it is unset (or holds a text
// that is no code of the table: nothing is converted then either).
std::optional<std::string> get_player_currency(Connection& conn);

// Sets the player's currency to `code` (a code of the table, white space
// around ignored), or unsets it for null or "". Throws ValidationError
// (field "player_currency", code unknown_currency or not_text); commits.
// Answers the code now set, or nothing.
std::optional<std::string> set_player_currency(const std::string& db_file, const Json& code);

}  // namespace varnio
