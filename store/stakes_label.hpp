#pragma once
// A cash game's stakes as players write them and as the page shows them:
// "1/2", "0.5/1", "2/5"; the big blind alone ("2") when the small blind is
// not written. The stakes filter, the stakes choices and the by-stake
// figures all speak this one form.
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace varnio {

struct StakesKey {
  std::optional<double> small_blind;
  double big_blind = 0;
};

// An amount of the stakes: "1", "0.5", "2.5" (no trailing zeros).
std::string stake_amount(double amount);
std::string stakes_label(const StakesKey& stakes);
// The form above read back ("1/2", "2"); nothing for any other text.
std::optional<StakesKey> read_stakes_label(std::string_view text);

// The stakes of the log's live cash records with a big blind, most played
// first (then by big blind and small blind), at most 100: the stakes filter's
// choices.
Json get_stakes(const std::string& db_file);

}  // namespace varnio
