#include "store/wipe.hpp"

#include "store/db.hpp"
#include "store/safety_copy.hpp"

namespace varnio {

void wipe_local(const std::string& db_file) {
  take_safety_copy(db_file, "wipe");
  Connection conn = get_conn(db_file);
  conn.exec("DELETE FROM sessions");
  conn.exec("DELETE FROM settings");
  Statement refusals = conn.prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name='sync_refusals'");
  bool has_refusals = refusals.step();
  refusals.reset();
  if (has_refusals) conn.exec("DELETE FROM sync_refusals");
  conn.commit();
}

}  // namespace varnio
