#include "store/wipe.hpp"

#include "store/db.hpp"
#include "store/safety_copy.hpp"

namespace varnio {

void wipe_local(const std::string& db_file) {
  take_safety_copy(db_file, "wipe");
  Connection conn = get_conn(db_file);
  conn.exec("DELETE FROM sessions");
  conn.exec("DELETE FROM settings");
  conn.commit();
}

}  // namespace varnio
