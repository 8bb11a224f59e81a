#include "sync/log_owner.hpp"

#include "store/settings.hpp"

namespace varnio {

bool log_owned_by_another(Connection& conn, const std::string& user_id) {
  std::string owner = read_setting(conn, setting_key::SYNC_USER_ID).value_or("");
  return !owner.empty() && owner != user_id;
}

void record_log_owner(Connection& conn, const std::string& user_id) {
  write_setting(conn, setting_key::SYNC_USER_ID, user_id);
}

}  // namespace varnio
