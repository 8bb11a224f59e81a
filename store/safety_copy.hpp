#pragma once
// Safety copies: before the store destroys records (the local wipe) or adds
// them in bulk (an import), the database file is copied beside itself as
// "<db file>.safety-<reason>-YYYYMMDD-HHMMSS-mmm" (local time to the
// millisecond; "-1", "-2", ... follow when that name is taken), and only the
// newest six copies of all reasons together are kept. Copies of earlier
// versions, named to the second, still count.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "store/db.hpp"

namespace varnio {

inline constexpr int SAFETY_COPIES_KEPT = 6;

// Copies `db_file` and prunes old copies. The copy is written under a
// temporary name ("<db file>.copying-<pid>-XXXXXX"), flushed to disk and then
// renamed, so that only whole copies ever carry a copy's name; temporary
// files of a process that is gone are removed at the next copy. Returns the new copy's path, or
// nothing when there is no database file or anything failed; never throws.
// While the file is copied a read transaction is held on it, so that no other
// connection can commit mid-copy; when that lock cannot be had within the busy
// timeout there is no copy.
std::optional<std::string> take_safety_copy(const std::string& db_file, const std::string& reason,
                                        int keep = SAFETY_COPIES_KEPT);

// The same with a chosen lock wait (tests use a short one).
std::optional<std::string> safety_copy_with_lock_wait(const std::string& db_file, const std::string& reason,
                                                      int keep, int lock_wait_ms);

// The copy stamp for the current local time, e.g. "20240501-183000-250".
std::string safety_copy_stamp();

// A consistent copy of `db_file` (taken under its read lock, like a safety
// copy) under a fresh temporary name beside it, for reading the database while
// it is written to; the caller removes it (a leftover of a process that is
// gone is removed at the next safety copy). Throws when no copy can be made.
std::string snapshot_copy(const std::string& db_file);

// Removes all but the newest `keep` copies of `db_file` (any reason). Only
// copies this program wrote count: regular files (not links) owned by this
// user that begin with SQLite's header; anything else under a copy's name is
// left alone. Copies are ordered by the stamp that ends their name, then by
// full name; a name without a stamp counts as older than every name with one.
// Failed removals are passed over. Throws when the folder cannot be listed.
void prune_safety_copies(const std::string& db_file, int keep);

}  // namespace varnio
