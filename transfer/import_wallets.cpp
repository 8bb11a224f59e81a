#include "transfer/import_wallets.hpp"

#include "base/values.hpp"
#include "store/wallets.hpp"

namespace varnio {

WalletsByName::WalletsByName(Connection& conn, bool dry_run)
    : conn_(conn),
      dry_run_(dry_run),
      find_(conn.prepare(
          "SELECT uuid FROM wallets WHERE deleted=0 AND lower(name)=lower(?) ORDER BY archived, uuid LIMIT 1")) {}

std::string WalletsByName::uuid_for(const std::string& name, const std::string& kind,
                                    const std::optional<std::string>& currency) {
  const std::string key = ascii_lower(name);
  if (auto known = known_.find(key); known != known_.end()) return known->second;
  find_.reset();
  find_.bind(1, name);
  std::string uuid;
  if (find_.step()) {
    uuid = find_.text(0);
  } else {
    ++created_;
    // The mark of a dry run holds a character no uuid does, so that no
    // stored record names it.
    uuid = dry_run_ ? "\n" + name : insert_wallet(conn_, WalletValues{name, kind, currency, false});
  }
  find_.reset();
  return known_[key] = uuid;
}

}  // namespace varnio
