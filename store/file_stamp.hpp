#pragma once
// What tells one committed state of a database file from another, for a
// figure kept in memory between reads: the file's identity on disk (device,
// inode, size, modification time) and the engine's own change counter, which
// every commit in the rollback-journal modes this program uses raises (the
// engine itself reads it to know whether its page cache still holds). Two
// equal stamps of the same path mean no commit came between them.
#include <cstdint>
#include <optional>
#include <string>

#include "store/db.hpp"

namespace varnio {

struct FileStamp {
  std::string path;
  uint64_t device = 0, inode = 0, size = 0;
  int64_t modified_ns = 0;
  uint32_t change_counter = 0, schema_cookie = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file `conn` reads; nothing when what `conn` sees may not be
// the committed state (a transaction of its own is open), when it reads no
// file on disk, or when the file is in write-ahead mode, where the counter is
// not kept.
std::optional<FileStamp> committed_file_stamp(Connection& conn);

}  // namespace varnio
