// Which answers to a push refuse the records sent, and which refusals wait
// until the record changes: a refusal of the rows waits, a refused token or
// a fault of the server fails the cycle, and a refusal of a stamp near the
// server's limit goes again with the next cycle.
#include <gtest/gtest.h>

#include <string>

#include "base/clock.hpp"
#include "fake_backend.hpp"
#include "sync/timestamps.hpp"
#include "tests/support/sync_devices.hpp"

namespace varnio {
namespace {

using fake::FakeBackend;
using testing::quick_config;
using testing::SyncDevice;

constexpr const char* SESSIONS = "/rest/v1/sessions";
constexpr int64_t HOUR_MS = 3600 * 1000;

class SyncRefusals : public varnio::testing::OneAccountSyncTest {
 protected:
  size_t pushes() {
    size_t count = 0;
    for (const auto& r : fb.requests_to(SESSIONS)) count += r.method == "POST";
    return count;
  }
};

// A server whose clock runs a little behind this computer's refuses a stamp
// this computer took to be within its limit. The reason passes as the
// clocks move on: such a refusal is not remembered, and the record goes
// again with the next cycle. Any other refusal of the record waits until
// it changes.
TEST_F(SyncRefusals, ARefusalNearTheStampLimitGoesAgainAndOthersWait) {
  struct Case {
    const char* name;
    int64_t stamp_from_now_ms;
    bool goes_again;
  };
  const Case cases[] = {
      {"stamped 23.5 hours ahead: goes again next cycle", 23 * HOUR_MS + HOUR_MS / 2, true},
      {"stamped now: waits until it changes", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = device();
    d->add("Cash", 1, 2);
    const std::string stamp = stamp_from_ms(ms_from_stamp(Json(now_iso())) + c.stamp_from_now_ms);
    d->exec("UPDATE sessions SET updated_at='" + stamp + "'");
    fb.fail_after("POST", SESSIONS, 0, 400,
                  R"({"code":"23514","message":"updated_at )" + stamp +
                      R"( is more than 24 hours ahead of the server clock"})");
    Json refused = d->sync->run();
    ASSERT_EQ(refused["ok"], true) << refused.dump();
    EXPECT_EQ(refused["refused"], 1);
    EXPECT_EQ(d->pending(), 1);

    fb.clear_requests();
    Json next = d->sync->run();
    ASSERT_EQ(next["ok"], true) << next.dump();
    EXPECT_EQ(pushes(), c.goes_again ? 1u : 0u);
    EXPECT_EQ(next["pushed"], c.goes_again ? 1 : 0);
    EXPECT_EQ(next["refused"], c.goes_again ? 0 : 1);
    EXPECT_EQ(d->pending(), c.goes_again ? 0 : 1);
    d->exec("DELETE FROM sessions");
  }
}

// Row security's code (42501) with 401 is PostgREST's answer to a request
// it takes as anonymous (a token it could not use): the records are not at
// fault. The cycle fails and the records go with the next one. With 403 the
// same code refuses the record itself.
TEST_F(SyncRefusals, A401WithARowCodeFailsTheCycleInsteadOfRefusingTheRecords) {
  struct Case {
    const char* name;
    int status;
    bool refuses_the_record;
  };
  const Case cases[] = {
      {"401: the request, not the record", 401, false},
      {"403: the record", 403, true},
  };
  const std::string body = R"({"code":"42501","message":"permission denied for table sessions"})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = device();
    d->add("Cash", 1, 2);
    fb.fail_after("POST", SESSIONS, 0, c.status, body);
    Json first = d->sync->run();
    EXPECT_EQ(first["ok"], c.refuses_the_record) << first.dump();
    if (c.refuses_the_record) EXPECT_EQ(first["refused"], 1);
    EXPECT_NE(first.dump().find("permission denied"), std::string::npos) << first.dump();

    fb.clear_requests();
    Json next = d->sync->run();
    ASSERT_EQ(next["ok"], true) << next.dump();
    EXPECT_EQ(next["pushed"], c.refuses_the_record ? 0 : 1);
    EXPECT_EQ(pushes(), c.refuses_the_record ? 0u : 1u);
    EXPECT_EQ(d->pending(), c.refuses_the_record ? 1 : 0);
    d->exec("DELETE FROM sessions");
  }
}

}  // namespace
}  // namespace varnio
