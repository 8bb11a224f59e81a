#pragma once
#include <optional>
#include <string>

#include "base/json.hpp"
#include "store/db.hpp"

namespace varnio {

// The hand-set bankroll inside the caller's connection, or nothing when none
// is set. Throws ValidationError when the stored text is not a number.
std::optional<double> stored_bankroll(Connection& conn);

// The bankroll settings as the page reads them:
// {"bankroll": number or null, "bankroll_updated": text or null}.
Json bankroll_settings(const std::string& db_file);
inline constexpr const char* NEGATIVE_BANKROLL = "Bankroll must not be negative.";

// Stores the bankroll (0 or more) with today's local date in one commit;
// returns the number stored. Throws on failure (a negative amount:
// NEGATIVE_BANKROLL), storing nothing.
double set_bankroll(const std::string& db_file, const Json& value);

}  // namespace varnio
