#pragma once
// The currency a session the player enters (the session dialog, the live
// timer) starts in when it names none: its wallet's, when the wallet's label
// reads as a currency, else the player's. While the player has no currency
// set, sessions stay without one, as they always were.
#include <optional>
#include <string>

#include "store/db.hpp"

namespace varnio {

std::optional<std::string> new_session_currency(Connection& conn, const std::optional<std::string>& wallet);

}  // namespace varnio
