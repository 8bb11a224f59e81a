// Sync bookkeeping that must hold while requests travel: an edit made while
// its record's batch travels stays pending, and a cycle stops writing once
// something else (a wipe, another engine's cycle) changed the log between two
// pages of its pull. Held requests of the fake backend, released by the test,
// put each change in the window. Built into the plain suite and into
// varnio_tsan_tests.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <vector>

#include "store/wipe.hpp"
#include "tests/support/sync_concurrency.hpp"

namespace varnio {
namespace {

using testing::SyncConcurrency;

constexpr const char* SESSIONS = "/rest/v1/sessions";

// An edit made while the record's batch travels keeps its newer stamp: the
// accepted batch marks only what it carried, and the next cycle sends the edit.
TEST_F(SyncConcurrency, AnEditMadeWhileItsBatchTravelsStaysPendingAndGoesWithTheNextCycle) {
  put_row("from-elsewhere", "2030-01-01T00:00:00Z");
  fb.hold_after("POST", SESSIONS, 0);
  auto cycle = std::async(std::launch::async, [&] { return d->sync->run(); });
  ASSERT_TRUE(fb.wait_until_held());
  Json edited = d->call("update_session", {1, {{"type", "Cash"}, {"buy_in", 1}, {"cash_out", 99}, {"date", "2024-05-01"}}});
  EXPECT_EQ(edited, (Json{{"ok", true}}));
  fb.release_held();
  Json result = cycle.get();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(result["pushed"], 1);
  EXPECT_EQ(d->pending(), 1);
  EXPECT_EQ(server_cash_out(), 2.0);  // the version that travelled

  Json next = d->sync->run();
  ASSERT_TRUE(next["ok"]) << next.dump();
  EXPECT_EQ(next["pushed"], 1);
  EXPECT_EQ(d->pending(), 0);
  EXPECT_EQ(server_cash_out(), 99.0);
}

// Something that is not this engine's cycle changes the log between two pull
// pages (a wipe by another program on the same file, or another engine's
// cycle): the cycle stops at its next write and leaves the watermark alone,
// and the next cycle converges. Records received a day apart, so that the
// watermark's rewind cannot hide a first page lost to the wipe.
TEST_F(SyncConcurrency, ALogChangedBetweenTwoPullPagesStopsTheCycleBeforeItsBookkeeping) {
  struct Case {
    const char* name;
    std::function<void()> between_pages;
  };
  const std::vector<Case> cases = {
      {"wiped by another program", [&] { wipe_local(d->db_file); }},
      {"synced by another engine",
       [&] {
         std::shared_ptr<Sync> other = Sync::create(d->auth, d->db_file);
         Json result = other->run();
         EXPECT_TRUE(result["ok"]) << result.dump();
       }},
  };
  put_row("first", "2030-01-01T00:00:00Z", "2020-01-01T00:00:00Z");
  put_row("second", "2030-01-01T00:00:00Z", "2020-01-02T00:00:00Z");
  fb.set_max_rows(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d->exec("DELETE FROM settings WHERE key LIKE 'sync_%'");
    fb.hold_after("GET", SESSIONS, 1);
    auto cycle = std::async(std::launch::async, [&] { return d->sync->run(); });
    ASSERT_TRUE(fb.wait_until_held());
    const auto watermark_before = d->setting("sync_received_at");
    c.between_pages();
    const auto watermark_between = d->setting("sync_received_at");
    fb.release_held();
    Json result = cycle.get();
    EXPECT_FALSE(result["ok"]);
    EXPECT_NE(result["error"].get<std::string>().find("during this sync"), std::string::npos) << result.dump();
    EXPECT_EQ(watermark_before, std::nullopt);
    EXPECT_EQ(d->setting("sync_received_at"), watermark_between);

    Json next = d->sync->run();
    ASSERT_TRUE(next["ok"]) << next.dump();
    EXPECT_EQ(d->pending(), 0);
    EXPECT_EQ(d->records().count("first"), 1u);
    EXPECT_EQ(d->records().count("second"), 1u);
    EXPECT_EQ(d->records().size(), fb.rows().size());
  }
}

}  // namespace
}  // namespace varnio
