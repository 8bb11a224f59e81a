// A first pull into an empty log builds the reading indexes of the sessions
// once at its end instead of placing every pulled row in them: whichever way
// the pull ends, the log has every index again, its records can be listed in
// date order by them, and a pull into a log that already holds records keeps
// its indexes all the way.
#include <gtest/gtest.h>

#include <set>

#include "base/clock.hpp"
#include "store/db.hpp"
#include "store/schema.hpp"
#include "sync/sync.hpp"
#include "tests/support/sync_devices.hpp"

namespace varnio {
namespace {

using testing::OneAccountSyncTest;
using testing::SyncDevice;

const char* const SESSIONS = "/rest/v1/sessions";

class FirstPullIndexes : public OneAccountSyncTest {
 protected:
  void put_sessions(int count) {
    for (int i = 0; i < count; ++i) {
      char date[11];
      std::snprintf(date, sizeof date, "2024-%02d-%02d", 1 + i % 12, 1 + i % 28);
      fb.put_row({{"uuid", new_uuid()}, {"user_id", *fb.user_id("a@b.c")}, {"updated_at", "2030-01-01T00:00:00.000Z"},
                  {"type", "Cash"}, {"buy_in", 10.0}, {"cash_out", 20.0 + i}, {"date", date}});
    }
  }
  static std::set<std::string> session_indexes(SyncDevice& d) {
    Connection conn(d.db_file);
    Statement names = conn.prepare("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='sessions'");
    std::set<std::string> found;
    while (names.step()) found.insert(names.text(0));
    return found;
  }
  static std::set<std::string> every_session_index() {
    std::set<std::string> names;
    for (const SessionIndex& index : SESSION_INDEXES) names.insert(index.name);
    return names;
  }
  // Which indexes each pulled page's writes found in the log.
  void watch_pages(SyncDevice& d, int pages) {
    for (int page = 1; page < pages; ++page)
      fb.before_request("GET", SESSIONS, page, [&, page] { during_[page] = session_indexes(d); });
  }
  static bool holds(const std::set<std::string>& found, const std::set<std::string>& wanted) {
    for (const std::string& name : wanted)
      if (!found.count(name)) return false;
    return true;
  }
  std::map<int, std::set<std::string>> during_;
};

TEST_F(FirstPullIndexes, AreBuiltOnceTheFirstPullEnds) {
  put_sessions(2 * Sync::PAGE + 7);
  auto d = device();
  watch_pages(*d, 3);
  Json result = run_ok(*d);
  EXPECT_EQ(result["applied"], 2 * Sync::PAGE + 7);
  // While the pages came, the date-ordered indexes were left out; the uuid's
  // (every write looks its record up by it) and the game's stayed.
  ASSERT_EQ(during_.size(), 2u);
  for (const auto& [page, found] : during_) {
    EXPECT_TRUE(holds(found, {"idx_sessions_uuid", "idx_sessions_game"})) << page;
    EXPECT_FALSE(found.count("idx_sessions_listed")) << page;
  }
  EXPECT_TRUE(holds(session_indexes(*d), every_session_index()));
  // The list's walk in date order reads by its index again.
  Connection conn(d->db_file);
  Statement plan = conn.prepare("EXPLAIN QUERY PLAN SELECT id FROM sessions WHERE deleted=0 ORDER BY date, id");
  std::string steps;
  while (plan.step()) steps += plan.text(3) + "\n";
  EXPECT_NE(steps.find("idx_sessions_listed"), std::string::npos) << steps;
}

TEST_F(FirstPullIndexes, AreBuiltAgainWhenThePullFailsOnTheWay) {
  put_sessions(2 * Sync::PAGE + 7);
  auto d = device();
  fb.fail_after("GET", SESSIONS, 1, 500, R"({"message":"down"})");
  Json failed = d->sync->run();
  EXPECT_EQ(failed["ok"], false) << failed.dump();
  EXPECT_EQ(d->records().size(), static_cast<size_t>(Sync::PAGE)) << "the first page stays applied";
  EXPECT_TRUE(holds(session_indexes(*d), every_session_index()));
  run_ok(*d);
  EXPECT_EQ(d->records().size(), static_cast<size_t>(2 * Sync::PAGE + 7));
  EXPECT_TRUE(holds(session_indexes(*d), every_session_index()));
}

TEST_F(FirstPullIndexes, StayWhileAPullWritesIntoALogWithRecords) {
  put_sessions(2 * Sync::PAGE + 7);
  auto d = device();
  Json session = {{"type", "Cash"}, {"buy_in", 5}, {"cash_out", 7}, {"date", "2024-02-02"}};
  ok(*d, "add_session", Json::array({session}));
  watch_pages(*d, 3);
  run_ok(*d);
  ASSERT_EQ(during_.size(), 2u);
  for (const auto& [page, found] : during_) EXPECT_TRUE(holds(found, every_session_index())) << page;
}

}  // namespace
}  // namespace varnio
