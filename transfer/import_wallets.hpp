#pragma once
// The wallets of imported records. A file names a session's wallet by its
// name (the export writes names: a uuid means nothing in a spreadsheet or
// in another log); the insert step hands each name to WalletsByName, which
// answers the uuid of this log's wallet of that name, making the wallet
// when the log has none.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "store/db.hpp"

namespace varnio {

class WalletsByName {
 public:
  // A dry run makes nothing: a name the log lacks is answered with a mark
  // that names no wallet, and counted as a wallet the import would make.
  WalletsByName(Connection& conn, bool dry_run);

  // The uuid of the live wallet named `name` (ignoring ASCII case, as the
  // wallets' names are unique on one device; an open wallet before an archived
  // one, and of twins that two devices made the one of the lower uuid, so every
  // device picks the same), or of
  // a new wallet of kind `kind` (and `currency`, a code, as its currency
  // label) made in the caller's transaction. `name` and `kind` have passed
  // the wallet's reading rules. A wallet the log holds keeps its currency.
  std::string uuid_for(const std::string& name, const std::string& kind = "other",
                       const std::optional<std::string>& currency = std::nullopt);

  int64_t created() const { return created_; }

 private:
  Connection& conn_;
  bool dry_run_;
  Statement find_;
  std::map<std::string, std::string> known_;  // by the name in ASCII lower case
  int64_t created_ = 0;
};

}  // namespace varnio
