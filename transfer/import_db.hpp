#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "base/json.hpp"
#include "transfer/import_insert.hpp"

namespace varnio {

inline constexpr const char* NO_SESSIONS_TABLE = "No 'sessions' table found in that file.";
inline constexpr const char* NOT_A_DATABASE = "That file isn't a valid SQLite database.";
inline constexpr int SOURCE_LOCK_WAIT_MS = 5000;

// What reading a source file may cost. A crafted file of a few kilobytes can
// otherwise make the engine build values or compute rows without end.
struct ImportLimits {
  int64_t max_value_bytes = 1'000'000;    // any one text or blob
  int64_t max_steps = 2'000'000'000;      // engine steps for the whole read
};

// Imports the records of the `sessions` table of another SQLite file at
// `path` (opened read-only, never written) into the database at `db_file`.
// Only a real table is read (a view is refused), row by row into the insert.
// When `path` is the database at `db_file` itself (the same file, by device
// and inode, or the same path once links are resolved), the rows are read
// from a snapshot taken just before: a read of the file itself would hold its
// lock while the insert writes to it.
// Returns the import's result object; never throws. Errors of the source file
// read as NOT_A_DATABASE; errors of the local database keep the engine's own
// message.
Json import_from_db(const std::string& db_file, const std::string& path,
                    const std::function<void(const std::string&)>& nudge, const ImportLimits& limits = {},
                    const ImportOptions& options = {});

}  // namespace varnio
