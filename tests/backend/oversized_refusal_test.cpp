// A record whose refusal is too large to read (a server that echoes a huge
// failing row) is refused on its own and named; the cycle goes on with the
// other records. Under row security the refusal names no row at all.
#include <gtest/gtest.h>

#include "fake_backend.hpp"
#include "store/db.hpp"
#include "tests/support/sync_devices.hpp"

namespace varnio {
namespace {

using fake::FakeBackend;
using testing::quick_config;
using testing::SyncDevice;

TEST(OversizedRefusal, ARecordWhoseRefusalIsTooLargeIsRefusedAloneAndNamed) {
  struct Case {
    const char* name;
    bool row_security;
    std::string message;  // the refusal's start, "" for the one naming the record
  };
  const Case cases[] = {
      {"under row security", true, "new row for relation \"sessions\" violates check constraint \"sessions_notes"},
      {"without row security: the failing row is echoed", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBackend fb;
    fb.start();
    fb.create_user("a@b.c", "pw");
    fb.set_without_row_security(!c.row_security);
    BackendConfig config = quick_config(fb);
    config.max_answer_bytes = 1u << 20;
    SyncDevice d(config);
    d.sign_in("a@b.c");
    d.add("Cash", 1, 2);
    // Written past the reading rules (an older version of the program): a
    // note of 2 MB, which the server refuses.
    d.exec("INSERT INTO sessions(type,buy_in,cash_out,date,notes,uuid,updated_at) VALUES('Cash',3,4,'2024-01-01','" +
           std::string(2u << 20, 'n') + "','huge-note','" + now_iso() + "')");
    d.add("Cash", 5, 6);

    Json result = d.sync->run();
    ASSERT_TRUE(result["ok"]) << result.dump().substr(0, 2000);
    EXPECT_EQ(result["pushed"], 2);
    EXPECT_EQ(result["refused"], 1);
    EXPECT_EQ(result["pending"], 1);
    EXPECT_EQ(fb.rows().size(), 2u);
    const std::string expected =
        c.message.empty() ? "The server refused the record huge-note (400, code 23514) with an answer larger than "
                            "1 MB, the most this program reads at once."
                          : c.message;
    const std::string message = result["refused_message"];
    EXPECT_EQ(message.substr(0, expected.size()), expected);
    EXPECT_EQ(d.call("sync_status")["refused_message"], message);
    Connection conn(d.db_file);
    Statement waiting = conn.prepare("SELECT uuid FROM sync_refusals");
    ASSERT_TRUE(waiting.step());
    EXPECT_EQ(waiting.text(0), "huge-note");
  }
}

}  // namespace
}  // namespace varnio
