#include "transfer/ledger_duplicates.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "base/errors.hpp"
#include "store/ledger_tables.hpp"

namespace varnio {

namespace {


// splitmix64's finaliser: spreads every input bit over the whole hash.
uint64_t mixed(uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

uint64_t hash_of(const std::string& text) { return mixed(std::hash<std::string_view>{}(text) ^ text.size()); }
uint64_t hash_of(double value) {
  value += 0.0;  // -0.0 equals 0.0 and must hash alike
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return mixed(bits);
}
// An absent value hashes apart from every present one.
uint64_t hash_of(const std::optional<std::string>& value) { return value ? mixed(hash_of(*value) + 1) : 0x5bd1e995ULL; }

// The entry of a stored row (`first` is the column of its kind), read by the
// entries' reading rules; nothing when it fails them.
std::optional<LedgerEntryValues> stored_entry(const Statement& row, int first) {
  Json fields = {{"kind", row.json(first)},       {"amount", row.json(first + 1)},    {"date", row.json(first + 2)},
                 {"wallet", row.json(first + 3)}, {"to_wallet", row.json(first + 4)}, {"note", row.json(first + 5)}};
  try {
    return ledger_entry_values(fields);
  } catch (const ValidationError&) {
    return std::nullopt;
  }
}

}  // namespace

uint64_t ledger_entry_hash(const LedgerEntryValues& entry) {
  uint64_t h = 0;
  std::apply([&](const auto&... member) { ((h = mixed(h ^ hash_of(member))), ...); }, ledger_entry_members(entry));
  return h;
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
