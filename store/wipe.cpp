#include "store/wipe.hpp"

#include "store/db.hpp"
#include "store/safety_copy.hpp"

namespace varnio {

void wipe_local(const std::string& db_file) {
  take_safety_copy(db_file, "wipe");
  Connection conn = get_conn(db_file);
  conn.exec("DELETE FROM sessions");
  conn.exec("DELETE FROM settings");
  // Tables a file may lack when it was never opened by a version that has them.
  for (const char* table : {"sync_refusals", "wallets", "ledger_entries"}) {
    Statement exists = conn.prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?");
    exists.bind(1, table);
    bool has = exists.step();
    exists.reset();
    if (has) conn.exec(std::string("DELETE FROM ") + table);
  }
  conn.commit();
}

}  // namespace varnio
