#pragma once
// The local "hands_per_hour" setting: how many hands the player sees in an
// hour, used to turn hourly results in big blinds into big blinds per 100
// hands. Kept on this computer only, like the bankroll.
#include <string>

#include "base/json.hpp"
#include "store/db.hpp"

namespace varnio {

// How many hands a player sees in an hour at a live table when nothing else
// is known: the reckoning behind big blinds per 100 hands.
inline constexpr int DEFAULT_HANDS_PER_HOUR = 25;
inline constexpr double MAX_HANDS_PER_HOUR = 1000;

// The stored value, or DEFAULT_HANDS_PER_HOUR when none is stored. Throws
// ValidationError when the stored text is not a usable number.
double read_hands_per_hour(Connection& conn);

// Stores a JSON number above 0 and at most MAX_HANDS_PER_HOUR in one commit
// and returns it. Anything else (text, 0, negatives, non-finite, missing)
// throws ValidationError and stores nothing.
double set_hands_per_hour(const std::string& db_file, const Json& value);

}  // namespace varnio
