#include "transfer/import_duplicates.hpp"

#include <algorithm>

#include "transfer/value_hash.hpp"

namespace varnio {

uint64_t record_hash(const RecordValues& record) {
  return members_hash(record_members(record));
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
