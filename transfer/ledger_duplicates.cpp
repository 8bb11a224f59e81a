#include "transfer/ledger_duplicates.hpp"

#include <algorithm>

#include "base/errors.hpp"
#include "store/ledger_tables.hpp"
#include "transfer/value_hash.hpp"

namespace varnio {

namespace {

// The entry of a stored row (`first` is the column of its kind), read by the
// entries' reading rules; nothing when it fails them.
std::optional<LedgerEntryValues> stored_entry(const Statement& row, int first) {
  try {
    return ledger_entry_values(row_fields(row, first, LEDGER_ENTRIES_TABLE));
  } catch (const ValidationError&) {
    return std::nullopt;
  }
}

}  // namespace

uint64_t ledger_entry_hash(const LedgerEntryValues& entry) {
  return members_hash(ledger_entry_members(entry));
}

LiveLedgerEntries::LiveLedgerEntries(Connection& conn)
    : by_id_(conn.prepare("SELECT " + field_list(LEDGER_ENTRIES_TABLE) + " FROM ledger_entries WHERE id=?")) {
  Statement all = conn.prepare("SELECT id," + field_list(LEDGER_ENTRIES_TABLE) + " FROM ledger_entries WHERE deleted=0");
  while (all.step())
    if (auto entry = stored_entry(all, 1)) entries_.emplace_back(ledger_entry_hash(*entry), all.int64(0));
  std::sort(entries_.begin(), entries_.end());
}

bool LiveLedgerEntries::contains(const LedgerEntryValues& entry) {
  const uint64_t hash = ledger_entry_hash(entry);
  auto it = std::lower_bound(entries_.begin(), entries_.end(), std::make_pair(hash, INT64_MIN));
  for (; it != entries_.end() && it->first == hash; ++it) {
    by_id_.reset();
    by_id_.bind(1, it->second);
    bool same = false;
    if (by_id_.step()) {
      auto stored = stored_entry(by_id_, 0);
      same = stored && ledger_entry_members(*stored) == ledger_entry_members(entry);
    }
    by_id_.reset();  // no read left open on the import's connection
    if (same) return true;
  }
  return false;
}

}  // namespace varnio
