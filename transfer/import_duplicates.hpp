#pragma once
// Rows of an import that are already in the log: a row is a duplicate when
// every record field equals that of a live (not deleted) record, so that
// importing one's own export again adds nothing twice.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "store/db.hpp"
#include "store/records.hpp"

namespace varnio {

// Whether an import stores the rows that are already in the log.
enum class Duplicates { Skip, Import };

// The live records of a log as they were when it was made. Holds one hash
// and one id per record (16 bytes), not the records: a hash that matches is
// confirmed by reading that record back, so a collision never counts a row
// that differs. Rows inserted after it was made are not in it, so a file
// that lists the same session twice keeps both on its first import.
class LiveRecordIndex {
 public:
  // Reads the log through `conn`, which must outlive the index.
  explicit LiveRecordIndex(Connection& conn);
  bool contains(const RecordValues& record);
  size_t size() const { return entries_.size(); }

 private:
  Statement by_id_;
  std::vector<std::pair<uint64_t, int64_t>> entries_;  // (hash, id), sorted
};

// The same 64-bit hash for records whose fields are all equal.
uint64_t record_hash(const RecordValues& record);

}  // namespace varnio
