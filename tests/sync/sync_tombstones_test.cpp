// A deletion always reaches the server: a record the server refused for its
// fields (a value an older version or an old import let in) still travels
// once the player deletes it, in its tombstone form, and every device ends
// with the same tombstone.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/clock.hpp"
#include "base/result.hpp"
#include "fake_backend.hpp"
#include "store/db.hpp"
#include "sync/synced_table.hpp"
#include "sync/timestamps.hpp"
#include "tests/support/sync_devices.hpp"
#include "tests/support/synced_rows.hpp"

namespace varnio {
namespace {

using fake::FakeBackend;
using testing::expect_all_tables_converged;
using testing::local_rows;
using testing::quick_config;
using testing::server_rows;
using testing::SyncDevice;

// The callers pass the arguments as one Json array. A failed operation is recorded with EXPECT, so
// the caller still gets the result to index.
Json ok(SyncDevice& d, const std::string& op, Json args) {
  Json result = d.call(op, std::move(args));
  EXPECT_EQ(result["ok"], true) << op << ": " << result.dump();
  return result;
}

std::string add_wallet(SyncDevice& d, const std::string& name) {
  return ok(d, "add_wallet", {{{"name", name}, {"kind", "online"}}})["wallet"]["uuid"];
}

std::string add_entry(SyncDevice& d, Json fields) {
  return ok(d, "add_ledger_entry", {std::move(fields)})["entry"]["uuid"];
}

// delete_session takes the local row id, while the tests follow a record by its uuid, so the id is
// looked up in the device's database file.
int64_t session_id(SyncDevice& d, const std::string& uuid) {
  Connection conn(d.db_file);
  Statement find = conn.prepare("SELECT id FROM sessions WHERE uuid=?");
  find.bind(1, uuid);
  EXPECT_TRUE(find.step());
  return find.int64(0);
}

TEST(SyncTombstones, ADeletedRecordTheServerRefusedForItsFieldsStillReachesIt) {
  const std::string megabyte(1 << 20, 'n');
  const std::string long_note(5000, 'x');
  struct Case {
    const char* name;
    const SyncedTable& table;
    std::function<std::string(SyncDevice&)> make;        // its uuid
    std::string poison;                                  // SQL assignments an older version could make
    std::function<void(SyncDevice&, const std::string&)> remove;
  };
  auto delete_session = [](SyncDevice& d, const std::string& uuid) { ok(d, "delete_session", {session_id(d, uuid)}); };
  auto delete_entry = [](SyncDevice& d, const std::string& uuid) { ok(d, "delete_ledger_entry", {uuid}); };
  // Works only on a device without sessions: the rows are keyed by uuid, and begin() is the new
  // session just because it is the sole one.
  auto make_session = [](SyncDevice& d) {
    d.add("Cash", 10, 20);
    return local_rows(d, sessions_table()).begin()->first;
  };
  const Case cases[] = {
      {"a session with a note of a megabyte", sessions_table(), make_session, "notes='" + megabyte + "'",
       delete_session},
      {"a session whose type is 45 characters (an old import)", sessions_table(), make_session,
       "type='" + std::string(45, 't') + "'", delete_session},
      {"a session with negative hours", sessions_table(), make_session, "hours=-1", delete_session},
      {"an adjustment with a note of 5,000 characters", ledger_entries_table(),
       [](SyncDevice& d) {
         return add_entry(d, {{"kind", "adjustment"}, {"amount", -15}, {"date", "2024-05-01"},
                              {"wallet", add_wallet(d, "Cage")}, {"note", "miscount"}});
       },
       "note='" + long_note + "'", delete_entry},
      {"a transfer with a note of 5,000 characters", ledger_entries_table(),
       [](SyncDevice& d) {
         return add_entry(d, {{"kind", "transfer"}, {"amount", 120}, {"date", "2024-05-01"},
                              {"wallet", add_wallet(d, "Stars")}, {"to_wallet", add_wallet(d, "Cage")}});
       },
       "note='" + long_note + "'", delete_entry},
      {"a wallet named in 100 characters", wallets_table(), [](SyncDevice& d) { return add_wallet(d, "Old"); },
       "name='" + std::string(100, 'w') + "'", [](SyncDevice& d, const std::string& uuid) {
         ok(d, "delete_wallet", {uuid});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBackend fb;
    fb.start();
    fb.create_user("a@b.c", "pw");
    SyncDevice a(quick_config(fb)), b(quick_config(fb));
    a.sign_in("a@b.c");
    b.sign_in("a@b.c");
    // The record is synced while its fields are still good, so the server and B both hold a live
    // version that the tombstone must later replace.
    const std::string uuid = c.make(a);
    ASSERT_EQ(a.sync->run()["ok"], true);
    ASSERT_EQ(b.sync->run()["ok"], true);

    // Written by SQL, not through an operation. The stamp lies one second ahead of now,
    // 10:00:00.000 becoming 10:00:01.000, so this version is newer than the one just synced and
    // counts as a change to push.
    a.exec("UPDATE " + c.table.local_table + " SET " + c.poison + ", updated_at='" +
           stamp_from_ms(ms_from_stamp(Json(now_iso())) + 1000) + "' WHERE uuid='" + uuid + "'");
    Json refused = a.sync->run();
    ASSERT_EQ(refused["ok"], true) << refused.dump().substr(0, 2000);
    // A refusal doesn't fail the run, so ok alone would not show that the poison worked; the count
    // does.
    EXPECT_EQ(refused["refused"], 1) << "the server refuses the record's fields";

    // Nothing in the test repairs the refused value before the deletion, so the next run can end
    // without a refusal only if the tombstone travels without it.
    c.remove(a, uuid);
    Json deleted = a.sync->run();
    ASSERT_EQ(deleted["ok"], true) << deleted.dump().substr(0, 2000);
    EXPECT_EQ(deleted["refused"], 0) << deleted.dump().substr(0, 2000);
    ASSERT_EQ(b.sync->run()["ok"], true);
    expect_all_tables_converged(fb, {&a, &b});
    // Convergence alone would also hold if everyone kept the live record, so the deletion itself
    // is checked; at() throws if the server has lost the row.
    EXPECT_EQ(server_rows(fb, c.table).at(uuid)["deleted"], true);
  }
}

// A deletion the server refused for its fields before the tombstone form
// existed waits in the list of refusals with the stamp refused; it is sent
// again in its tombstone form all the same. A deletion refused for another
// reason keeps waiting.
TEST(SyncTombstones, ADeletionRefusedBeforeGoesInItsTombstoneForm) {
  FakeBackend fb;
  fb.start();
  fb.create_user("a@b.c", "pw");
  SyncDevice a(quick_config(fb));
  a.sign_in("a@b.c");
  a.add("Cash", 10, 20);
  a.add("Cash", 30, 40);
  ASSERT_EQ(a.sync->run()["ok"], true);
  const std::string stamp = stamp_from_ms(ms_from_stamp(Json(now_iso())) + 1000);
  a.exec("UPDATE sessions SET deleted=1, updated_at='" + stamp + "'");
  // Only the session with a buy-in of 10 gets notes the server refuses. The other deletion keeps
  // good fields, so its refusal stands for one with another reason.
  a.exec("UPDATE sessions SET notes='" + std::string(20000, 'n') + "' WHERE buy_in=10");
  // Must come after the stamp is set: it copies each row's updated_at, so both refusals name
  // exactly the versions now waiting.
  a.exec("INSERT INTO sync_refusals(uuid, updated_at, message) SELECT uuid, updated_at, 'refused' FROM sessions");
  // The first run sent the two new sessions; without this its requests would be counted below.
  fb.clear_requests();
  Json result = a.sync->run();
  ASSERT_EQ(result["ok"], true) << result.dump().substr(0, 2000);
  EXPECT_EQ(result["pushed"], 1);
  EXPECT_EQ(result["refused"], 1) << "the other deletion still waits";
  size_t posts = 0;
  for (const auto& request : fb.requests_to("/rest/v1/sessions")) posts += request.method == "POST";
  EXPECT_EQ(posts, 1u) << "the waiting deletion is left out";
  const auto local = local_rows(a, sessions_table());
  for (const auto& [uuid, row] : server_rows(fb, sessions_table())) {
    // The buy-in tells the two apart on the server, so the tombstone form has to keep it: if it
    // were lost, poisoned would be false beside a deleted of true and the next check would fail.
    const bool poisoned = row["buy_in"] == 10.0;
    EXPECT_EQ(row["deleted"], poisoned) << row.dump().substr(0, 200);
    // The whole row is compared, so the device must have replaced its 20,000 characters of notes
    // with whatever the server now holds.
    if (poisoned) EXPECT_EQ(local.at(uuid), row) << "the device holds the tombstone form it sent";
  }
  EXPECT_EQ(a.pending(), 1);
}

}  // namespace
}  // namespace varnio
