#include "store/edit_stamp.hpp"

#include <algorithm>

#include "base/calendar.hpp"
#include "base/clock.hpp"

namespace varnio {

std::string edit_stamp_of(Connection& conn, const std::string& table, int64_t id) {
  // The stored stamp in epoch milliseconds; julianday is exact to well
  // below a millisecond at today's dates, so the rounding gives it back.
  Statement stored = conn.prepare("SELECT CAST(round((julianday(updated_at) - 2440587.5) * 86400000.0) AS INTEGER) FROM " +
                                  table + " WHERE id=?");
  stored.bind(1, id);
  int64_t now = system_now_ms();
  // A stamp further ahead than the server takes (a day, less a margin for
  // the clocks) cannot be the server's version: following it would only make
  // the edit one the server refuses too.
  constexpr int64_t FURTHEST_AHEAD_MS = 23 * 3600 * 1000;
  if (stored.step() && !stored.is_null(0) && stored.int64(0) < now + FURTHEST_AHEAD_MS)
    now = std::max(now, stored.int64(0) + 1);
  return iso_of_ms(now);
}

}  // namespace varnio
