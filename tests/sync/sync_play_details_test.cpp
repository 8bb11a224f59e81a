// The stakes, tournament details and tags through sync: two devices converge
// on them through the fake backend, the tag index of the receiving device
// follows, and a push of the version before them leaves them on the server.
#include <gtest/gtest.h>

#include "backend/service_requests.hpp"
#include "base/clock.hpp"
#include "fake_backend.hpp"
#include "tests/support/sync_devices.hpp"

using namespace varnio;
using namespace varnio::testing;

namespace {

class SyncPlayDetails : public varnio::testing::OneAccountSyncTest {
 protected:
  Json server_row(const std::string& uuid) {
    for (const Json& row : fb.rows())
      if (row["uuid"] == uuid) return row;
    return nullptr;
  }
};

const Json TOURNAMENT{{"type", "Tournament"}, {"buy_in", 109},      {"cash_out", 2450},  {"date", "2024-05-11"},
                      {"field_size", 212},    {"finish_position", 3}, {"entries", 2},      {"addons", 1},
                      {"bounties", 312.5},    {"tags", "deep run, final table"}};
const Json CASH{{"type", "Cash"},  {"buy_in", 500},   {"cash_out", 910},     {"date", "2024-05-12"},
                {"big_blind", 5},  {"small_blind", 2}, {"straddle", 10},      {"game", "PLO"},
                {"tags", Json::array({"tilt", "good table"})}};

std::vector<int64_t> ids_tagged(SyncDevice& d, const char* tag) {
  std::vector<int64_t> ids;
  for (const Json& r : d.call("get_sessions", {Json{{"tag", tag}}})) ids.push_back(r["id"].get<int64_t>());
  return ids;
}

}  // namespace

TEST_F(SyncPlayDetails, TwoDevicesConvergeOnEveryDetailAndTheTagIndexFollows) {
  auto a = device(), b = device();
  ASSERT_EQ(a->call("add_session", {TOURNAMENT}), ok_result());
  ASSERT_EQ(a->call("add_session", {CASH}), ok_result());
  ASSERT_TRUE(a->sync->run()["ok"]);
  ASSERT_TRUE(b->sync->run()["ok"]);
  EXPECT_EQ(b->records(), a->records());
  Json on_b = b->call("get_sessions", {nullptr});
  ASSERT_EQ(on_b.size(), 2u);
  EXPECT_EQ(on_b[1]["finish_position"], 3);
  EXPECT_EQ(on_b[1]["bounties"], 312.5);
  EXPECT_EQ(on_b[0]["tags"], "good table, tilt");
  ASSERT_EQ(ids_tagged(*b, "tilt").size(), 1u) << "a pulled record is in the tag index";

  // b edits the tags and the finish; a takes the edit and its index follows.
  Json edited = TOURNAMENT;
  edited["finish_position"] = 1;
  edited["tags"] = "tilt";
  ASSERT_EQ(b->call("update_session", {on_b[1]["id"], edited}), ok_result());
  ASSERT_TRUE(b->sync->run()["ok"]);
  ASSERT_TRUE(a->sync->run()["ok"]);
  EXPECT_EQ(a->records(), b->records());
  EXPECT_EQ(ids_tagged(*a, "tilt").size(), 2u);
  EXPECT_EQ(ids_tagged(*a, "deep run").size(), 0u);

  // A device of the version before these fields edits the tournament: its
  // push names the twelve fields it knows, and the details stay everywhere.
  const std::string uuid = on_b[1]["uuid"].get<std::string>();
  Json older = {{"type", "Tournament"}, {"buy_in", 109},        {"cash_out", 2600},   {"location", ""},
                {"date", "2024-05-11"}, {"hours", 7.5},         {"big_blind", nullptr}, {"field_size", 212},
                {"game", nullptr},      {"start_time", nullptr}, {"expenses", nullptr}, {"notes", nullptr},
                {"uuid", uuid},         {"user_id", *fb.user_id("a@b.c")}, {"updated_at", now_iso()},
                {"deleted", false}};
  rest_request(quick_config(fb), "POST", "/sessions?on_conflict=uuid", *a->auth->access_token(), Json::array({older}),
               {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
  EXPECT_EQ(server_row(uuid)["cash_out"], 2600.0);
  EXPECT_EQ(server_row(uuid)["finish_position"], 1);
  ASSERT_TRUE(a->sync->run()["ok"]);
  ASSERT_TRUE(b->sync->run()["ok"]);
  EXPECT_EQ(a->records(), b->records());
  for (auto* d : {a.get(), b.get()}) {
    Json record = d->call("get_sessions", {Json{{"tag", "tilt"}, {"type", "Tournament"}}});
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0]["cash_out"], 2600.0);
    EXPECT_EQ(record[0]["entries"], 2);
    EXPECT_EQ(record[0]["addons"], 1);
    EXPECT_EQ(record[0]["tags"], "tilt");
  }
}

// Versions with one stamp that differ only in a later column: the server's
// order and the devices' go on past notes, so every side ends with the same one.
TEST_F(SyncPlayDetails, EqualStampsAreDecidedByTheLaterColumnsToo) {
  auto a = device(), b = device();
  ASSERT_EQ(a->call("add_session", {TOURNAMENT}), ok_result());
  ASSERT_TRUE(a->sync->run()["ok"]);
  const std::string uuid = a->call("get_sessions", {nullptr})[0]["uuid"].get<std::string>();

  // The same stamp, greater tags: the server takes them.
  a->exec("UPDATE sessions SET tags='zz', synced_at=NULL");
  ASSERT_TRUE(a->sync->run()["ok"]);
  EXPECT_EQ(server_row(uuid)["tags"], "zz");
  // The same stamp, lower tags: the server keeps its own, and the device takes it back.
  a->exec("UPDATE sessions SET tags='aa', synced_at=NULL");
  ASSERT_TRUE(a->sync->run()["ok"]);
  ASSERT_TRUE(a->sync->run()["ok"]);
  EXPECT_EQ(server_row(uuid)["tags"], "zz");
  ASSERT_TRUE(b->sync->run()["ok"]);
  EXPECT_EQ(a->records(), b->records());
  EXPECT_EQ(b->call("get_sessions", {nullptr})[0]["tags"], "zz");
  EXPECT_EQ(ids_tagged(*a, "zz").size(), 1u);
}
