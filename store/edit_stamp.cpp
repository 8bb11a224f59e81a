#include "store/edit_stamp.hpp"

#include <algorithm>
#include <cstdlib>

#include "base/calendar.hpp"
#include "store/settings.hpp"

namespace varnio {

namespace {
// Clocks closer than this count as agreeing: the server's Date header has
// whole seconds, and a difference this small decides nothing.
constexpr int64_t AGREEING_CLOCKS_MS = 60 * 1000;
}  // namespace

int64_t stamp_clock_ms(Connection& conn) {
  int64_t offset = 0;
  if (std::optional<std::string> kept = read_setting(conn, setting_key::SYNC_SERVER_CLOCK_OFFSET)) {
    char* end = nullptr;
    long long read = std::strtoll(kept->c_str(), &end, 10);
    if (end != kept->c_str() && *end == '\0') offset = read;
  }
  return system_now_ms() + offset;
}

void keep_server_clock_offset(Connection& conn, int64_t offset_ms) {
  if (offset_ms > -AGREEING_CLOCKS_MS && offset_ms < AGREEING_CLOCKS_MS)
    remove_setting(conn, setting_key::SYNC_SERVER_CLOCK_OFFSET);
  else
    write_setting(conn, setting_key::SYNC_SERVER_CLOCK_OFFSET, std::to_string(offset_ms));
}

std::string edit_stamp_of(Connection& conn, const std::string& table, int64_t id) {
  // The stored stamp in epoch milliseconds; julianday is exact to well
  // below a millisecond at today's dates, so the rounding gives it back.
  Statement stored = conn.prepare("SELECT CAST(round((julianday(updated_at) - 2440587.5) * 86400000.0) AS INTEGER) FROM " +
                                  table + " WHERE id=?");
  stored.bind(1, id);
  int64_t now = stamp_clock_ms(conn);
  if (stored.step() && !stored.is_null(0)) now = std::max(now, stored.int64(0) + 1);
  return iso_of_ms(now);
}

}  // namespace varnio
