// Sync cycles running beside writes from the page and beside each other.
// Built into varnio_tsan_tests, under ThreadSanitizer (with
// tests/sync/sync_during_travel_test.cpp, which the plain suite runs too).
#include <gtest/gtest.h>

#include <functional>
#include <future>

#include "tests/support/sync_concurrency.hpp"

namespace varnio {
namespace {

using testing::SyncConcurrency;

constexpr const char* SESSIONS = "/rest/v1/sessions";

// The pull wrote nothing, so no write lock is held while the batch travels.
TEST_F(SyncConcurrency, PageWritesGoAheadWhileACycleWhosePullWroteNothingPushes) {
  fb.hold_after("POST", SESSIONS, 0);
  auto cycle = std::async(std::launch::async, [&] { return d->sync->run(); });
  ASSERT_TRUE(fb.wait_until_held());
  EXPECT_EQ(add_from_page(5), (Json{{"ok", true}}));  // while the push is still held
  EXPECT_EQ(d->call("set_bankroll", {100})["ok"], true);
  fb.release_held();
  Json result = cycle.get();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(result["pushed"], 1);
  EXPECT_EQ(d->pending(), 1);  // the record written meanwhile waits for its own cycle
}

// The pull wrote a record, and its page's transaction ended before the push
// went out: a page write goes ahead at once while the push is held, far
// inside the database's 10-second busy time-out.
TEST_F(SyncConcurrency, PageWritesGoAheadAtOnceWhileACycleWhosePullWroteRecordsPushes) {
  put_row("from-elsewhere", "2030-01-01T00:00:00Z");
  fb.hold_after("POST", SESSIONS, 0);
  auto cycle = std::async(std::launch::async, [&] { return d->sync->run(); });
  ASSERT_TRUE(fb.wait_until_held());
  EXPECT_EQ(d->records().count("from-elsewhere"), 1u);  // the pulled page is applied already
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(add_from_page(77), (Json{{"ok", true}}));
  EXPECT_EQ(d->call("set_bankroll", {100})["ok"], true);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  fb.release_held();
  Json result = cycle.get();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(result["applied"], 1);
  EXPECT_EQ(result["pushed"], 1);
  EXPECT_EQ(d->records().size(), 3u);
  EXPECT_EQ(d->pending(), 1);  // the record saved meanwhile goes with the next cycle
}

// A page write between two pages of a pull: it waits for nothing, and the
// same cycle's push, which reads the pending records after the pull, sends it.
// The first page holds a record already in place, as when a cycle fetches
// again from the watermark of one that failed: its lookup, too, must leave
// no read open while the next page travels.
TEST_F(SyncConcurrency, APageWriteBetweenTwoPullPagesGoesAheadAndIsPushedByTheSameCycle) {
  put_row("first", "2030-01-01T00:00:00Z", "2020-01-01T00:00:00Z");
  ASSERT_TRUE(d->sync->run()["ok"]);
  put_row("second", "2030-01-01T00:00:00Z", "2020-01-02T00:00:00Z");
  d->exec("DELETE FROM settings WHERE key='sync_received_at'");
  fb.set_max_rows(1);
  fb.hold_after("GET", SESSIONS, 1);
  auto cycle = std::async(std::launch::async, [&] { return d->sync->run(); });
  ASSERT_TRUE(fb.wait_until_held());
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(add_from_page(5), (Json{{"ok", true}}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  fb.release_held();
  Json result = cycle.get();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(result["applied"], 1);
  EXPECT_EQ(result["pushed"], 1);
  EXPECT_EQ(d->pending(), 0);
}

// sync_now during a background cycle waits for it, then runs a full cycle of its own.
TEST_F(SyncConcurrency, SyncNowWaitsForTheBackgroundCycleThenRunsItsOwn) {
  fb.hold_after("GET", SESSIONS, 0);
  d->sync->nudge("write");
  ASSERT_TRUE(fb.wait_until_held());
  auto now = std::async(std::launch::async, [&] { return d->call("sync_now"); });
  EXPECT_EQ(now.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  EXPECT_EQ(fb.requests_to(SESSIONS).size(), 1u);
  fb.release_held();
  Json result = now.get();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(result["pushed"], 0);  // the background cycle already pushed the record
  EXPECT_EQ(result["pending"], 0);
  ASSERT_TRUE(d->sync->wait_for_nudges(std::chrono::seconds(10)));
  // The nudge's pull (an empty page) and push; sync_now's pull gets the pushed
  // record back and ends on an empty page.
  EXPECT_EQ(fb.requests_to(SESSIONS).size(), 4u);
}

// A burst of nudges with token refreshes on the way: every cycle runs, one
// at a time, and the log ends synced.
TEST_F(SyncConcurrency, BurstOfNudgesRunsOneCycleEach) {
  fb.set_token_lifetime(30);  // every cycle refreshes its token
  d->sign_in("a@b.c");
  auto writer = std::async(std::launch::async, [&] {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(add_from_page(i)["ok"], true);
  });
  for (int i = 0; i < 5; ++i) d->sync->nudge("write");
  writer.get();
  ASSERT_TRUE(d->sync->wait_for_nudges(std::chrono::seconds(30)));
  EXPECT_EQ(d->call("sync_now")["ok"], true);
  EXPECT_EQ(d->pending(), 0);
  // One pull per cycle: each starts with a page after the watermark (a pull
  // that received records asks once more, after the last key, for the empty
  // page that ends it).
  size_t pulls = 0;
  for (const auto& r : fb.requests_to(SESSIONS))
    pulls += r.method == "GET" && r.target.find("&received_at=gt.") != std::string::npos;
  EXPECT_EQ(pulls, 6u);
}

}  // namespace
}  // namespace varnio
