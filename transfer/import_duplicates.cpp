#include "transfer/import_duplicates.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace varnio {

namespace {

// splitmix64's finaliser: spreads every input bit over the whole hash.
uint64_t mixed(uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// FNV-1a over the bytes, then mixed.
uint64_t hash_of(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
  return mixed(h ^ text.size());
}
uint64_t hash_of(double value) {
  value += 0.0;  // -0.0 equals 0.0 and must hash alike
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return mixed(bits);
}
uint64_t hash_of(int64_t value) { return mixed(static_cast<uint64_t>(value)); }
// An absent value hashes apart from every present one, empty text included.
template <class T>
uint64_t hash_of(const std::optional<T>& value) {
  return value ? mixed(hash_of(*value) + 1) : 0x5bd1e995ULL;
}

}  // namespace

uint64_t record_hash(const RecordValues& record) {
  uint64_t h = 0;
  std::apply([&](const auto&... member) { ((h = mixed(h ^ hash_of(member))), ...); }, record_members(record));
  return h;
}

LiveRecordIndex::LiveRecordIndex(Connection& conn)
    : by_id_(conn.prepare("SELECT " + record_field_columns() + " FROM sessions WHERE id=?")) {
  Statement all = conn.prepare("SELECT id," + record_field_columns() + " FROM sessions WHERE deleted=0");
  while (all.step()) entries_.emplace_back(record_hash(stored_record_values(all, 1)), all.int64(0));
  std::sort(entries_.begin(), entries_.end());
}

bool LiveRecordIndex::contains(const RecordValues& record) {
  const uint64_t hash = record_hash(record);
  auto it = std::lower_bound(entries_.begin(), entries_.end(), std::make_pair(hash, INT64_MIN));
  for (; it != entries_.end() && it->first == hash; ++it) {
    by_id_.reset();
    by_id_.bind(1, it->second);
    bool same = false;
    if (by_id_.step()) {
      const RecordValues stored = stored_record_values(by_id_);
      same = record_members(stored) == record_members(record);
    }
    by_id_.reset();  // no read left open on the import's connection
    if (same) return true;
  }
  return false;
}

}  // namespace varnio
