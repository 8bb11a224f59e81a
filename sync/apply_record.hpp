#pragma once
// Applying one server record to the local log by last-write-wins: inserted
// when the log lacks it, written over the local version when the server's
// updated_at is newer or, for equal stamps, wins the tie order of
// sync/tie_rule.hpp; left alone otherwise. The pull applies every record of
// a page this way; the sync benchmark measures the step on its own.
#include <cstdint>

#include "base/json.hpp"
#include "store/db.hpp"
#include "sync/synced_table.hpp"

namespace varnio {

// The three statements of an apply on one table, prepared once per pull.
struct ApplyStatements {
  const SyncedTable& table;
  Statement find;
  Statement insert;
  Statement update;

  explicit ApplyStatements(Connection& conn, const SyncedTable& table = sessions_table());
};

// Applies `record`; counts a conflict (a dirty local record that loses) into
// `conflicts`. True when written. A record without uuid, or one the local
// table cannot hold, is skipped.
bool apply_record(ApplyStatements& s, const Json& record, int64_t& conflicts);

}  // namespace varnio
