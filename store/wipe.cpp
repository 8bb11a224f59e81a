#include "store/wipe.hpp"

#include <vector>

#include "store/db.hpp"
#include "store/record_versions.hpp"
#include "store/safety_copy.hpp"
#include "store/synced_tables.hpp"

namespace varnio {

namespace {

// Every table the wipe empties: the synced records and what is kept beside
// them (the settings, the server's refusals, the records' versions). The
// sessions' tag index is emptied by its trigger with the sessions.
std::vector<std::string> wiped_tables() {
  std::vector<std::string> tables;
  for (const LocalSyncedTable* table : local_synced_tables()) tables.emplace_back(table->name);
  tables.emplace_back("settings");
  tables.emplace_back("sync_refusals");
  tables.emplace_back("record_versions");
  tables.emplace_back("version_reason");
  return tables;
}

}  // namespace

void wipe_local(const std::string& db_file) {
  take_safety_copy(db_file, "wipe");
  Connection conn = get_conn(db_file);
  // A file may lack a table when it was never opened by a version that has it.
  Statement exists = conn.prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?");
  // The deletions below keep no versions: the versions go with them.
  exists.bind(1, "version_reason");
  bool versioned = exists.step();
  exists.reset();
  if (versioned) set_wipe_reason(conn);
  for (const std::string& table : wiped_tables()) {
    exists.bind(1, table);
    bool has = exists.step();
    exists.reset();
    if (has) conn.exec("DELETE FROM " + table);
  }
  conn.commit();
}

}  // namespace varnio
