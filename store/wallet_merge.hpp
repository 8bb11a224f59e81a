#pragma once
// Two wallets made into one: what a player does with two wallets of one name
// (each device made one offline) or with two that turned out to be the same
// place.
#include <cstdint>
#include <string>

#include "base/json.hpp"

namespace varnio {

struct MergedWallets {
  int64_t entries = 0;            // entries moved (as their wallet or a transfer's destination)
  int64_t sessions = 0;           // sessions moved
  int64_t transfers_dropped = 0;  // transfers between the two, deleted: within one wallet they move nothing
};

// Moves every live ledger entry and session that names `from` into `into`
// (a transfer's destination too), then deletes `from`; the settings that
// name `from` (the default wallet, the wallet a new session starts in) name
// `into` afterwards. One commit; nothing is written on failure. `from` may be
// archived, `into` must be open, and they must differ (ValidationError).
// Every balance but the two wallets' stays as it was, `into` holds the sum
// of both, and so the total does not change.
MergedWallets merge_wallets(const std::string& db_file, const Json& from, const Json& into);

}  // namespace varnio
