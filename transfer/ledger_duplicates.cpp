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
  return holds_equal_row(entries_, ledger_entry_hash(entry), by_id_, [&](const Statement& row) {
    auto stored = stored_entry(row, 0);
    return stored && ledger_entry_members(*stored) == ledger_entry_members(entry);
  });
}

}  // namespace varnio
