#pragma once
// Calls of the ledger's operations that the tests of wallets and balances share.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/local_device.hpp"

namespace varnio::testing {

// Adds a wallet through the page's operation; its uuid.
inline std::string add_wallet(LocalDevice& d, const std::string& name, const std::string& kind = "online") {
  Json result = d.call("add_wallet", Json::array({{{"name", name}, {"kind", kind}}}));
  EXPECT_EQ(result["ok"], true) << result.dump();
  return result["wallet"]["uuid"].get<std::string>();
}

// The member of a get_balances answer for the wallet `uuid`.
inline const Json& wallet_in(const Json& balances, const std::string& uuid) {
  for (const Json& wallet : balances["wallets"])
    if (wallet["uuid"] == uuid) return wallet;
  static const Json none;
  ADD_FAILURE() << "no wallet " << uuid;
  return none;
}

// The results of the own-layout and database imports.
inline Json imported(int64_t n, int64_t skipped, int64_t duplicates = 0, int64_t wallets_created = 0) {
  return Json{{"ok", true},
              {"imported", n},
              {"skipped", skipped},
              {"duplicates", duplicates},
              {"wallets_created", wallets_created}};
}

}  // namespace varnio::testing
