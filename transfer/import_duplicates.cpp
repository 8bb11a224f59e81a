/*
 * Finds import rows already in the log by looking up a hash, then comparing the stored record;
 * both steps use record_content_members, so records with equal members cannot differ in hash.
 */
#include "transfer/import_duplicates.hpp"

#include <algorithm>

#include "transfer/value_hash.hpp"

namespace varnio {

uint64_t record_hash(const RecordValues& record) {
  return members_hash(record_content_members(record));
}

LiveRecordIndex::LiveRecordIndex(Connection& conn)
    : by_id_(conn.prepare("SELECT " + record_field_columns() + " FROM sessions WHERE id=?")) {
  // The id takes column 0, so the record starts at 1; by_id_ selects no id and starts at 0.
  Statement all = conn.prepare("SELECT id," + record_field_columns() + " FROM sessions WHERE deleted=0");
  while (all.step()) entries_.emplace_back(record_hash(stored_record_values(all, 1)), all.int64(0));
  std::sort(entries_.begin(), entries_.end());
}

bool LiveRecordIndex::contains(const RecordValues& record) {
  return holds_equal_row(entries_, record_hash(record), by_id_, [&](const Statement& row) {
    const RecordValues stored = stored_record_values(row);
    return record_content_members(stored) == record_content_members(record);
  });
}

}  // namespace varnio
