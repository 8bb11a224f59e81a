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

// All the blinds of a stakes text: "1/2" and "$2/$5" give a small and a big
// blind, "5/10/20" a straddle too; a lone amount or a game name with a
// maximum buy-in gives the big blind alone.
struct Stakes {
  std::optional<double> small_blind;
  double big_blind = 0;
  std::optional<double> straddle;
};
std::optional<Stakes> read_stakes(std::string_view text, NumberStyle style);

}  // namespace varnio
