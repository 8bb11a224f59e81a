#include "sync/cycle_claim.hpp"

#include <stdexcept>

#include "base/clock.hpp"
#include "store/record_versions.hpp"
#include "store/settings.hpp"
#include "sync/log_owner.hpp"

namespace varnio {

namespace {

// An immediate transaction takes the write lock at once (waiting out other
// writers as any write does), so that the check made at its start still
// holds when its writes run; a deferred one could fail on its first write.
void begin_write(Connection& conn) { conn.exec("BEGIN IMMEDIATE"); }

constexpr const char* CLAIM_LOST =
    "The local data was reset or synced by another window during this sync; the next sync starts from there.";

}  // namespace

std::optional<CycleClaim> CycleClaim::open(Connection& conn, const std::string& user_id) {
  begin_write(conn);
  if (log_owned_by_another(conn, user_id)) {
    conn.rollback();
    return std::nullopt;
  }
  CycleClaim claim(conn, user_id, new_uuid());
  write_setting(conn, setting_key::SYNC_CYCLE, claim.stamp_);
  conn.commit();
  return claim;
}

void CycleClaim::begin() {
  begin_write(*conn_);
  if (read_setting(*conn_, setting_key::SYNC_CYCLE).value_or("") != stamp_) {
    abandon();
    throw std::runtime_error(CLAIM_LOST);
  }
  // What the cycle writes over a record is another device's version.
  set_version_reason(*conn_, version_reason::SYNCED);
}

void CycleClaim::finish() {
  clear_version_reason(*conn_);
  record_log_owner(*conn_, user_id_);
  conn_->commit();
}

void CycleClaim::abandon() noexcept {
  try {
    conn_->rollback();
  } catch (const std::exception&) {
    // The engine ends a failed transaction itself (ROLLBACK on error, or the
    // connection's end); nothing more to undo here.
  }
}

}  // namespace varnio
