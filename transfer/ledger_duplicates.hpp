#pragma once
// Rows of a ledger import that are already in the ledger: a row is a
// duplicate when every value of the entry it makes (kind, amount, date,
// wallets, note) equals that of a live entry, so that importing the ledger's
// own export again adds nothing twice. The sessions' imports recognise their
// rows the same way (import_duplicates.hpp).
#include <cstdint>
#include <utility>
#include <vector>

#include "store/db.hpp"
#include "store/ledger.hpp"

namespace varnio {

// The live entries of a log as they were when it was made. Holds one hash
// and one id per entry, not the entries: a hash that matches is confirmed by
// reading that entry back, so a collision never counts a row that differs.
// Entries inserted after it was made are not in it, so a file that lists the
// same deposit twice keeps both on its first import. An entry that fails the
// reading rules is left out, as every read leaves it out.
class LiveLedgerEntries {
 public:
  // Reads the log through `conn`, which must outlive it.
  explicit LiveLedgerEntries(Connection& conn);
  bool contains(const LedgerEntryValues& entry);
  size_t size() const { return entries_.size(); }

 private:
  Statement by_id_;
  std::vector<std::pair<uint64_t, int64_t>> entries_;  // (hash, id), sorted
};

// The same 64-bit hash for entries whose members are all equal.
uint64_t ledger_entry_hash(const LedgerEntryValues& entry);

}  // namespace varnio
