#pragma once
// The big blind of a stakes text: "1/2", "$2/$5", "5-10", "0.50/1 NLH",
// "1/2/5" (with a straddle: still 2) give the second amount; a game name with
// a maximum buy-in ("NL200", "PLO 100") gives a hundredth of it, since those
// names count the buy-in in big blinds of 100; a lone amount is the big blind.
#include <optional>
#include <string_view>

#include "transfer/readers/number_styles.hpp"

namespace varnio {

std::optional<double> big_blind_of_stakes(std::string_view text, NumberStyle style);

}  // namespace varnio
