// The stamp an edit or a deletion gets: never older than the version it
// changes, so that last-write-wins keeps the edit on every device.
#include <gtest/gtest.h>

#include "base/calendar.hpp"
#include "store/db.hpp"
#include "store/edit_stamp.hpp"
#include "sync/timestamps.hpp"
#include "tests/support/local_device.hpp"

using namespace varnio;
using varnio::testing::LocalDevice;

namespace {

constexpr int64_t HOUR_MS = 3600 * 1000;

TEST(EditStamp, AnEditIsStampedAfterTheVersionItChanges) {
  struct Case {
    const char* name;
    int64_t stored_from_now_ms;  // the stored version's stamp
    bool follows_stored;         // the edit is stamped one millisecond after it, not now
  };
  const Case cases[] = {
      {"stored an hour ago: now", -HOUR_MS, false},
      {"stored by a clock two hours fast: just after it", 2 * HOUR_MS, true},
      {"stored 22 hours ahead: just after it", 22 * HOUR_MS, true},
      // The version a device whose clock is 23.5 hours behind edits.
      {"stored 23.5 hours ahead: just after it", 23 * HOUR_MS + HOUR_MS / 2, true},
      // Made by a clock far ahead and never on the server: the push stamps
      // it again by the server's clock, still after the version it changed.
      {"stored two days ahead: just after it", 48 * HOUR_MS, true},
  };
  for (const char* op : {"update_session", "delete_session"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(op) + ": " + c.name);
      LocalDevice device;
      Json fields{{"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2}, {"date", "2024-05-01"}};
      ASSERT_EQ(device.call("add_session", {fields}), ok_result());
      const int64_t stored = system_now_ms() + c.stored_from_now_ms;
      {
        Connection conn(device.db_file);
        conn.prepare("UPDATE sessions SET updated_at=?").bind(1, iso_of_ms(stored)).run();
        conn.commit();
      }
      const int64_t before = system_now_ms();
      Json args = std::string(op) == "update_session" ? Json{1, fields} : Json{1};
      ASSERT_EQ(device.call(op, args), ok_result());
      const int64_t after = system_now_ms();
      Connection conn(device.db_file);
      Statement read = conn.prepare("SELECT updated_at FROM sessions");
      ASSERT_TRUE(read.step());
      const int64_t stamp = ms_from_stamp(Json(read.text(0)));
      if (c.follows_stored) {
        EXPECT_EQ(stamp, stored + 1);
      } else {
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
      }
    }
  }
}

// What a sync cycle learned of the server's clock moves the clock that edits
// and deletions are stamped by; clocks within a minute of each other agree.
TEST(EditStamp, EditsAreStampedByTheServersClockOnceASyncLearnedIt) {
  struct Case {
    const char* name;
    int64_t offset_ms;     // the server's clock less this computer's
    int64_t expected_ms;   // how far the stamp lies from this computer's clock
  };
  const Case cases[] = {
      {"server a day ahead", 24 * HOUR_MS, 24 * HOUR_MS},
      {"server three days behind", -72 * HOUR_MS, -72 * HOUR_MS},
      {"server 30 seconds ahead: the clocks agree", 30 * 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalDevice device;
    Json fields{{"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2}, {"date", "2024-05-01"}};
    ASSERT_EQ(device.call("add_session", {fields}), ok_result());
    {
      Connection conn(device.db_file);
      // An old stamp, so that the clock decides.
      conn.prepare("UPDATE sessions SET updated_at='2020-01-01T00:00:00.000Z'").run();
      keep_server_clock_offset(conn, c.offset_ms);
      conn.commit();
    }
    const int64_t before = system_now_ms();
    ASSERT_EQ(device.call("update_session", {1, fields}), ok_result());
    const int64_t after = system_now_ms();
    Connection conn(device.db_file);
    Statement read = conn.prepare("SELECT updated_at FROM sessions");
    ASSERT_TRUE(read.step());
    const int64_t stamp = ms_from_stamp(Json(read.text(0)));
    EXPECT_GE(stamp, before + c.expected_ms);
    EXPECT_LE(stamp, after + c.expected_ms);
  }
}

}  // namespace
