// Two devices of one account: an edit that another device's version beats
// (a newer edit, or the tie order at equal stamps) is kept in the losing
// device's history, the cycle and the sync status say so, and restoring
// it makes it win on both devices.
#include <gtest/gtest.h>

#include "sync/timestamps.hpp"
#include "tests/support/files.hpp"
#include "tests/support/sync_devices.hpp"

namespace varnio {
namespace {

using testing::OneAccountSyncTest;
using testing::SyncDevice;

class RecordHistorySyncTest : public OneAccountSyncTest {
 protected:
  // A record on both devices, synced; its uuid.
  std::string shared_record(SyncDevice& a, SyncDevice& b) {
    a.add("Cash", 100, 200);
    run_ok(a);
    run_ok(b);
    return a.records().begin()->first;
  }
  static void edit_cash_out(SyncDevice& d, const std::string& uuid, double cash_out) {
    Json id = testing::query_value(d.db_file, "SELECT id FROM sessions WHERE uuid='" + uuid + "'");
    ok(d, "update_session", {id, {{"type", "Cash"}, {"buy_in", 100}, {"cash_out", cash_out}, {"date", "2024-05-01"}}});
  }
  // Rewrites the stamp alone (a bookkeeping write: no version).
  static void stamp(SyncDevice& d, const std::string& uuid, const std::string& at) {
    d.exec("UPDATE sessions SET updated_at='" + at + "' WHERE uuid='" + uuid + "'");
  }
  static std::string stamp_of(SyncDevice& d, const std::string& uuid) { return d.records()[uuid]["updated_at"]; }
};

const char* const ONE_LOST = "1 of your edits lost to a newer edit from another device — see its history";

TEST_F(RecordHistorySyncTest, AnEditLostToANewerOneIsInTheLosersHistoryAndRestoringItWinsEverywhere) {
  auto a = device(), b = device();
  const std::string uuid = shared_record(*a, *b);
  edit_cash_out(*a, uuid, 111);  // offline on a
  edit_cash_out(*b, uuid, 222);
  stamp(*b, uuid, stamp_from_ms(ms_from_stamp(Json(stamp_of(*a, uuid))) + 1000));  // b's edit is the newer
  run_ok(*b);

  Json cycle = run_ok(*a);
  EXPECT_EQ(cycle["edits_lost"], 1);
  EXPECT_EQ(cycle["lost_edits"], 1);
  EXPECT_EQ(cycle["lost_edits_message"], ONE_LOST);
  Json status = a->call("sync_status");
  EXPECT_EQ(status["lost_edits_message"], ONE_LOST);
  EXPECT_EQ(status["lost_edit_records"], (Json::array({{{"table", "sessions"}, {"uuid", uuid}}})));
  EXPECT_EQ(a->records()[uuid]["cash_out"], 222.0);

  Json history = a->call("get_record_history", Json::array({"sessions", uuid}));
  const Json& lost = history["versions"][0];
  EXPECT_EQ(lost["lost_edit"], true);
  EXPECT_EQ(lost["reason"], "synced");
  EXPECT_EQ(lost["fields"]["cash_out"], 111.0);
  EXPECT_EQ(lost["changes"][0], (Json{{"field", "cash_out"}, {"label", "Cash-out"}, {"before", 111.0}, {"after", 222.0}}));
  // The winner's own history: its edit was pushed, so it lost nothing.
  EXPECT_FALSE(run_ok(*b).contains("lost_edits"));

  ok(*a, "restore_version", {lost["version"]});
  EXPECT_FALSE(a->call("sync_status").contains("lost_edits")) << "restored: seen to";
  EXPECT_EQ(run_ok(*a)["edits_lost"], 0);
  run_ok(*b);
  EXPECT_EQ(a->records()[uuid]["cash_out"], 111.0);
  EXPECT_EQ(b->records()[uuid]["cash_out"], 111.0);
  EXPECT_EQ(a->records()[uuid]["updated_at"], b->records()[uuid]["updated_at"]);
  Json b_history = b->call("get_record_history", Json::array({"sessions", uuid}));
  EXPECT_EQ(b_history["versions"][0]["fields"]["cash_out"], 222.0);
  EXPECT_EQ(b_history["versions"][0]["lost_edit"], false);
}

TEST_F(RecordHistorySyncTest, AnEditThatLosesATieIsKeptAndTheCycleSaysSo) {
  auto a = device(), b = device();
  const std::string uuid = shared_record(*a, *b);
  edit_cash_out(*a, uuid, 150);
  edit_cash_out(*b, uuid, 300);  // the greater cash-out wins equal stamps
  const std::string same = stamp_from_ms(ms_from_stamp(Json(stamp_of(*a, uuid))) + 5000);
  stamp(*a, uuid, same);
  stamp(*b, uuid, same);
  run_ok(*b);

  Json cycle = run_ok(*a);
  EXPECT_EQ(cycle["conflicts"], 1);
  EXPECT_EQ(cycle["edits_lost"], 1);
  EXPECT_EQ(cycle["lost_edits_message"], ONE_LOST);
  Json lost = a->call("get_record_history", Json::array({"sessions", uuid}))["versions"][0];
  EXPECT_EQ(lost["lost_edit"], true);
  EXPECT_EQ(lost["fields"]["cash_out"], 150.0);

  ok(*a, "restore_version", {lost["version"]});
  run_ok(*a);
  run_ok(*b);
  EXPECT_EQ(b->records()[uuid]["cash_out"], 150.0);
  EXPECT_EQ(a->records()[uuid]["cash_out"], 150.0);
}

TEST_F(RecordHistorySyncTest, ADeletionThatArrivesIsInRecentlyDeletedAndItsRestoreComesBack) {
  auto a = device(), b = device();
  const std::string uuid = shared_record(*a, *b);
  ok(*b, "delete_session", {1});
  run_ok(*b);
  EXPECT_EQ(run_ok(*a)["edits_lost"], 0) << "a clean record replaced is no lost edit";

  Json deleted = a->call("get_recently_deleted", Json::array({}));
  ASSERT_EQ(deleted["total"], 1) << deleted.dump();
  EXPECT_EQ(deleted["records"][0]["reason"], "synced");
  ok(*a, "restore_version", {deleted["records"][0]["version"]});
  run_ok(*a);
  run_ok(*b);
  EXPECT_EQ(b->records()[uuid]["deleted"], 0);
  EXPECT_EQ(b->call("get_recently_deleted", Json::array({}))["total"], 0);
}

}  // namespace
}  // namespace varnio
