// The sync engine against the fake backend: time stamp conversions,
// convergence of two devices, last-write-wins, faults, project change, the
// owner guard, and the device reset and deletions.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <set>

#include "backend/service_requests.hpp"
#include "base/clock.hpp"
#include "fake_backend.hpp"
#include "store/db.hpp"
#include "sync/timestamps.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/sync_devices.hpp"

namespace varnio {
namespace {

using fake::FakeBackend;
using testing::quick_config;
using testing::ChildProcess;
using testing::SyncDevice;

constexpr const char* SESSIONS = "/rest/v1/sessions";
constexpr const char* OTHER_OWNER =
    "This app's data is already linked to a different account. Sign back in with that account, or "
    "reinstall to start fresh.";

TEST(SyncTimestamps, ReadsTheLocalAndServerFormsAndGivesZeroForTheRest) {
  struct Case {
    Json value;
    int64_t expected;
  };
  const Case cases[] = {
      {"2025-03-14T09:30:00.250Z", 1741944600250},
      {"2025-03-14T09:30:00.250123+00:00", 1741944600250},
      {"2025-03-14T10:30:00.250+01:00", 1741944600250},
      {" 2025-03-14 09:30:00,25+0000 ", 1741944600250},
      {"2025-03-14T09:30Z", 1741944600000},
      {"2025-03-14", 1741910400000},
      {"2024-02-29T00:00:00Z", 1709164800000},
      {"1970-01-01T00:00:00.000Z", 0},
      {"1969-12-31T23:59:59.9985Z", -1},  // below a millisecond: cut toward zero
      {"2025-13-01", 0},
      {"2025-02-29", 0},
      {"2025-03-14T25:00:00Z", 0},
      {"2025-03-14T09:30:00Zjunk", 0},
      {"yesterday", 0},
      {"", 0},
      {nullptr, 0},
      {false, 0},
      {0, 0},
      {12345, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ms_from_stamp(c.value), c.expected) << c.value.dump();

  EXPECT_EQ(stamp_from_ms(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(stamp_from_ms(1741944600250), "2025-03-14T09:30:00.250Z");
  for (int64_t ms : {int64_t{0}, int64_t{1}, int64_t{951782400999}, int64_t{1741944600250}, int64_t{253402300799999}})
    EXPECT_EQ(ms_from_stamp(stamp_from_ms(ms)), ms);
}

TEST(SyncTimestamps, FourDigitYearsToTheirEnds) {
  // Every four-digit year reads, 0000 (a leap year) included; the stamps
  // written back are never before the epoch.
  struct Case {
    const char* stamp;
    int64_t ms;
    const char* written;  // stamp_from_ms(ms)
  };
  const Case cases[] = {
      {"0000-01-01T00:00:00.000Z", -62167219200000, "1970-01-01T00:00:00.000Z"},
      {"0000-02-29", -62162121600000, "1970-01-01T00:00:00.000Z"},
      {"1970-01-01T00:00:00.001Z", 1, "1970-01-01T00:00:00.001Z"},
      {"2000-02-29T23:59:59.999Z", 951868799999, "2000-02-29T23:59:59.999Z"},
      {"9999-12-31T23:59:59.999Z", 253402300799999, "9999-12-31T23:59:59.999Z"},
      {"9999-12-31T23:59:59.999-23:59", 253402387139999, "10000-01-01T23:58:59.999Z"},
      {"1900-02-29", 0, "1970-01-01T00:00:00.000Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ms_from_stamp(Json(c.stamp)), c.ms) << c.stamp;
    EXPECT_EQ(stamp_from_ms(c.ms), c.written) << c.stamp;
  }
}

class SyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fb.start();
    fb.create_user("a@b.c", "pw");
    fb.create_user("other@b.c", "pw");
  }
  std::unique_ptr<SyncDevice> device(const std::string& email = "a@b.c") {
    auto d = std::make_unique<SyncDevice>(quick_config(fb));
    if (!email.empty()) d->sign_in(email);
    return d;
  }
  // A server record as some other device of `email` would have pushed it.
  void put(const std::string& email, const std::string& uuid, const std::string& updated_at, Json fields = {}) {
    Json row = {{"uuid", uuid},        {"user_id", *fb.user_id(email)}, {"updated_at", updated_at},
                {"deleted", false},    {"type", "Cash"},                {"buy_in", 10.0},
                {"cash_out", 20.0},    {"location", "Club"},            {"date", "2024-01-01"}};
    for (const auto& [key, value] : fields.items()) row[key] = value;
    fb.put_row(row);
  }
  // The server's rows of one account, by uuid, in the shape of SyncDevice::records().
  std::map<std::string, Json> server_records(const std::string& email = "a@b.c") {
    std::map<std::string, Json> out;
    for (const Json& row : fb.rows()) {
      if (row["user_id"] != *fb.user_id(email)) continue;
      Json record = Json::object();
      for (const char* column : SYNC_COLUMNS) record[column] = row[column];
      record["updated_at"] = stamp_from_ms(ms_from_stamp(row["updated_at"]));
      record["deleted"] = row["deleted"].get<bool>() ? 1 : 0;
      out[row["uuid"].get<std::string>()] = record;
    }
    return out;
  }

  FakeBackend fb;
};

TEST_F(SyncTest, TwoDevicesConvergeWithAddsEditsAndDeletes) {
  auto a = device(), b = device();
  int64_t a1 = a->add("Cash", 100, 250), a2 = a->add("Tournament", 50, 0);
  b->add("Cash", 20, 10);
  ASSERT_TRUE(a->sync->run()["ok"]);
  Json first_b = b->sync->run();
  ASSERT_TRUE(first_b["ok"]) << first_b.dump();
  EXPECT_EQ(first_b["pulled"], 2);
  EXPECT_EQ(first_b["applied"], 2);
  EXPECT_EQ(first_b["pushed"], 1);

  // Interleaved changes: an edit and a deletion on A, an edit of A's record on B.
  EXPECT_TRUE(a->call("update_session", {a1, {{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 300}, {"date", "2024-05-01"}}})["ok"]);
  EXPECT_TRUE(a->call("delete_session", {a2})["ok"]);
  ASSERT_TRUE(a->sync->run()["ok"]);
  int64_t b_copy_of_a1 = 0;
  for (const Json& r : b->call("get_sessions", {nullptr}))
    if (r["cash_out"] == 250.0) b_copy_of_a1 = r["id"].get<int64_t>();
  ASSERT_NE(b_copy_of_a1, 0);
  // B edits its copy of A's record after A's edit: B's later version wins everywhere.
  EXPECT_TRUE(b->call("update_session", {b_copy_of_a1, {{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 400}, {"date", "2024-05-02"}}})["ok"]);
  ASSERT_TRUE(b->sync->run()["ok"]);
  b->add("Tournament", 30, 90);
  ASSERT_TRUE(b->sync->run()["ok"]);
  ASSERT_TRUE(a->sync->run()["ok"]);

  EXPECT_EQ(a->records().size(), 4u);
  EXPECT_EQ(a->records(), b->records());
  std::map<std::string, Json> local = a->records();
  for (auto& [uuid, record] : local) record.erase("synced_at");
  EXPECT_EQ(server_records(), local);
  EXPECT_EQ(a->pending(), 0);
  EXPECT_EQ(b->pending(), 0);
  EXPECT_EQ(a->call("get_sessions", {nullptr}).size(), 3u);  // the tombstone stays hidden
  int with_400 = 0;
  for (const auto& [uuid, record] : local) with_400 += record["cash_out"] == 400.0;
  EXPECT_EQ(with_400, 1);
  EXPECT_EQ(a->setting("sync_user_id"), *fb.user_id("a@b.c"));
}

TEST_F(SyncTest, RecordDetailsTravelAndAnOlderVersionsPushLeavesThemOnTheServer) {
  auto a = device(), b = device();
  const Json fields{{"type", "Cash"},      {"buy_in", 100},         {"cash_out", 250},
                    {"date", "2024-05-01"}, {"game", "PLO5"},        {"start_time", "21:10"},
                    {"expenses", "12.5"},   {"notes", "Deep, \"wild\" game\nleft at 2"}};
  ASSERT_EQ(a->call("add_session", {fields}), ok_result());
  ASSERT_TRUE(a->sync->run()["ok"]);
  ASSERT_TRUE(b->sync->run()["ok"]);
  Json on_b = b->call("get_sessions", {nullptr})[0];
  for (const char* member : {"game", "start_time", "expenses", "notes"})
    EXPECT_EQ(on_b[member], a->call("get_sessions", {nullptr})[0][member]) << member;
  EXPECT_EQ(on_b["notes"], "Deep, \"wild\" game\nleft at 2");
  const std::string uuid = on_b["uuid"].get<std::string>();

  // A device of an earlier version edits the record: its push names the
  // eight fields of its time and nothing else.
  Json older = {{"type", "Cash"},     {"buy_in", 100},         {"cash_out", 300}, {"location", ""},
                {"date", "2024-05-01"}, {"hours", 4.0},         {"big_blind", nullptr}, {"field_size", nullptr},
                {"uuid", uuid},         {"user_id", *fb.user_id("a@b.c")},
                {"updated_at", now_iso()}, {"deleted", false}};
  rest_request(quick_config(fb), "POST", "/sessions?on_conflict=uuid", *a->auth->access_token(), Json::array({older}),
        {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
  Json server = server_records()[uuid];
  EXPECT_EQ(server["cash_out"], 300.0);
  EXPECT_EQ(server["hours"], 4.0);
  EXPECT_EQ(server["game"], "PLO5");
  EXPECT_EQ(server["start_time"], "21:10");
  EXPECT_EQ(server["expenses"], 12.5);
  EXPECT_EQ(server["notes"], "Deep, \"wild\" game\nleft at 2");

  // Both devices take the edit and keep the details.
  ASSERT_TRUE(a->sync->run()["ok"]);
  ASSERT_TRUE(b->sync->run()["ok"]);
  for (auto* d : {a.get(), b.get()}) {
    Json record = d->call("get_sessions", {nullptr})[0];
    EXPECT_EQ(record["cash_out"], 300.0);
    EXPECT_EQ(record["game"], "PLO5");
    EXPECT_EQ(record["notes"], "Deep, \"wild\" game\nleft at 2");
  }

  // Clearing a detail on one device clears it everywhere.
  Json cleared = fields;
  cleared.erase("notes");
  cleared["game"] = "NLH";
  ASSERT_EQ(b->call("update_session", {b->call("get_sessions", {nullptr})[0]["id"], cleared}), ok_result());
  ASSERT_TRUE(b->sync->run()["ok"]);
  ASSERT_TRUE(a->sync->run()["ok"]);
  EXPECT_EQ(a->records(), b->records());
  Json on_a = a->call("get_sessions", {nullptr})[0];
  EXPECT_EQ(on_a["game"], "NLH");
  EXPECT_EQ(on_a["notes"], nullptr);
  EXPECT_EQ(server_records()[uuid]["notes"], nullptr);
}

TEST_F(SyncTest, AServerWithoutTheDetailColumnsAsksForTheLatestMigration) {
  auto d = device();
  d->add("Cash", 1, 2);
  fb.set_without_details(true);
  Json result = d->sync->run();
  EXPECT_EQ(result, (Json{{"ok", false}, {"error", "The server needs the latest Varnio migration"}}));
  EXPECT_EQ(d->pending(), 1);
  EXPECT_FALSE(d->setting("sync_last_ok"));
  // The push alone (a pull that found nothing to select) meets the same answer.
  try {
    rest_request(quick_config(fb), "POST", "/sessions?on_conflict=uuid", *d->auth->access_token(),
          Json::array({Json{{"uuid", "x"}, {"game", "NLH"}, {"updated_at", now_iso()}}}));
    ADD_FAILURE() << "the push was taken";
  } catch (const ServiceError& e) {
    EXPECT_STREQ(e.what(), "The server needs the latest Varnio migration");
    EXPECT_EQ(e.code(), "PGRST204");
  }

  fb.set_without_details(false);  // the migration ran
  result = d->sync->run();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(result["pushed"], 1);
}

TEST_F(SyncTest, LastWriteWinsAndConflicts) {
  auto d = device();
  // Four local records, synced, each then changed on this device and on the server.
  for (int i = 0; i < 4; ++i) d->add("Cash", 10, 20);
  ASSERT_TRUE(d->sync->run()["ok"]);
  std::vector<std::string> uuids;
  for (const auto& [uuid, record] : d->records()) uuids.push_back(uuid);
  // Ahead of every stamp made here, within the day ahead the server accepts.
  const int64_t ahead = (ms_from_stamp(Json(now_iso())) / 1000 + 3600) * 1000;
  const std::string T1 = stamp_from_ms(ahead), T2 = stamp_from_ms(ahead + 1000);
  auto set_local = [&](const std::string& uuid, const std::string& sql) {
    d->exec("UPDATE sessions SET " + sql + " WHERE uuid='" + uuid + "'");
  };
  // 0: dirty local edit at T1, later server edit at T2: the server wins, one conflict.
  set_local(uuids[0], "cash_out=111, updated_at='" + T1 + "'");
  put("a@b.c", uuids[0], T2.substr(0, 19) + "+00:00", {{"cash_out", 222.0}});
  // 1: equal stamps, different values: the tie order decides (the greater
  // cash-out, the server's), on this device as on the server.
  set_local(uuids[1], "cash_out=333, updated_at='" + T2 + "'");
  put("a@b.c", uuids[1], T2, {{"cash_out", 444.0}});
  // 2: a later server tombstone deletes the clean local record.
  put("a@b.c", uuids[2], T2, {{"deleted", true}, {"cash_out", 555.0}});
  // 3: a later live version revives a local tombstone (clean, synced at T1).
  set_local(uuids[3], "deleted=1, updated_at='" + T1 + "', synced_at='" + T1 + "'");
  put("a@b.c", uuids[3], T2, {{"deleted", false}, {"cash_out", 666.0}});

  Json result = d->sync->run();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(result["conflicts"], 2);
  EXPECT_EQ(result["applied"], 4);
  EXPECT_EQ(result["pushed"], 0);
  EXPECT_EQ(result["pending"], 0);

  auto local = d->records();
  EXPECT_EQ(local[uuids[0]]["cash_out"], 222.0);
  EXPECT_EQ(local[uuids[0]]["updated_at"], T2);  // the server's instant, in the local form
  EXPECT_EQ(local[uuids[1]]["cash_out"], 444.0);
  EXPECT_EQ(server_records()[uuids[1]]["cash_out"], 444.0);
  EXPECT_EQ(local[uuids[2]]["deleted"], 1);
  EXPECT_EQ(local[uuids[2]]["cash_out"], 555.0);
  EXPECT_EQ(local[uuids[3]]["deleted"], 0);
  EXPECT_EQ(local[uuids[3]]["cash_out"], 666.0);
}

// Records of one burst share a millisecond; paging over the time stamp alone
// can skip or repeat them when the database breaks ties differently per page.
TEST_F(SyncTest, PagingOverRecordsWithOneTimeStampMissesNone) {
  for (int i = 0; i < 1100; ++i) put("a@b.c", new_uuid(), "2030-01-01T00:00:00.000Z");
  fb.set_shuffle_ties(true);
  auto d = device();
  Json result = d->sync->run();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(result["pulled"], 1100);
  EXPECT_EQ(result["applied"], 1100);
  EXPECT_EQ(d->records().size(), 1100u);
  auto pulls = fb.requests_to(SESSIONS);
  ASSERT_EQ(pulls.size(), 4u);  // three pages, then the empty one that ends the pull
  // Each page after the first goes on after the last key received: the
  // shared stamp, and the uuid that the order put last.
  for (size_t page = 1; page < pulls.size(); ++page)
    EXPECT_NE(pulls[page].target.find("&or=(received_at.gt."), std::string::npos) << pulls[page].target;
  EXPECT_EQ(d->setting("sync_pulled_at"), "2030-01-01T00:00:00.000Z");
}

TEST_F(SyncTest, APullStopsAfterItsPageLimitAndTheNextCycleGoesOn) {
  // Received an hour apart, so that the next pull's rewind reaches back one record only.
  const int total = Sync::PAGE + 100;
  for (int i = 0; i < total; ++i) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "2020-01-%02dT%02d:00:00.000Z", 1 + i / 24, i % 24);
    put("a@b.c", new_uuid(), stamp, {{"received_at", stamp}});
  }
  auto d = device();
  d->sync->max_pull_pages_ = 1;
  Json first = d->sync->run();
  ASSERT_TRUE(first["ok"]) << first.dump();
  EXPECT_EQ(first["pulled"], Sync::PAGE);
  EXPECT_EQ(fb.requests_to(SESSIONS).size(), 1u) << "one page only";
  Json second = d->sync->run();
  ASSERT_TRUE(second["ok"]) << second.dump();
  EXPECT_EQ(d->records().size(), static_cast<size_t>(total));
}

// A server whose "Max rows" is below the page size answers short pages; the
// pull must not take the first one for the end.
TEST_F(SyncTest, PullGoesOnPastPagesCutShortByTheServer) {
  for (int i = 0; i < 250; ++i) put("a@b.c", new_uuid(), "2030-01-01T00:00:00.000Z");
  fb.set_max_rows(100);
  auto d = device();
  Json result = d->sync->run();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(result["pulled"], 250);
  EXPECT_EQ(d->records().size(), 250u);
  auto pulls = fb.requests_to(SESSIONS);
  ASSERT_EQ(pulls.size(), 4u);  // three pages of at most 100, then the empty one
  EXPECT_NE(pulls[0].target.find("&received_at=gt.1970-01-01T00:00:00.000Z&"), std::string::npos);
  for (size_t page = 1; page < pulls.size(); ++page)
    EXPECT_NE(pulls[page].target.find("&or=(received_at.gt."), std::string::npos) << pulls[page].target;

  // Nothing new: one request, no extra.
  fb.clear_requests();
  fb.set_max_rows(0);
  d->exec("UPDATE settings SET value='2100-01-01T00:00:00.000Z' WHERE key='sync_received_at'");
  ASSERT_TRUE(d->sync->run()["ok"]);
  EXPECT_EQ(fb.requests_to(SESSIONS).size(), 1u);
}

// An edit made offline reaches the server long after its stamp. The other
// device has pulled newer stamps meanwhile; it must still get the edit.
TEST_F(SyncTest, OfflineEditArrivingLongAfterItsStampReachesTheOtherDevice) {
  auto a = device(), b = device();
  a->add("Cash", 10, 20);
  const int64_t now = ms_from_stamp(Json(now_iso()));
  a->exec("UPDATE sessions SET updated_at='" + stamp_from_ms(now - 3600000) + "'");  // made an hour ago
  ASSERT_TRUE(a->sync->run()["ok"]);
  ASSERT_TRUE(b->sync->run()["ok"]);
  const std::string uuid = a->records().begin()->first;

  // A edits the record while offline, 330 seconds ago by its clock.
  const std::string edited_at = stamp_from_ms(now - 330000);
  a->exec("UPDATE sessions SET cash_out=99, updated_at='" + edited_at + "' WHERE uuid='" + uuid + "'");
  // Meanwhile B pulls a record stamped just now (from a third device).
  put("a@b.c", "from-elsewhere", now_iso());
  ASSERT_TRUE(b->sync->run()["ok"]);
  ASSERT_EQ(b->records().count("from-elsewhere"), 1u);

  // A comes back online and pushes; B then pulls.
  Json pushed = a->sync->run();
  ASSERT_TRUE(pushed["ok"]) << pushed.dump();
  EXPECT_EQ(pushed["pushed"], 1);
  Json pulled = b->sync->run();
  ASSERT_TRUE(pulled["ok"]) << pulled.dump();
  EXPECT_EQ(b->records().at(uuid)["cash_out"], 99.0);
  EXPECT_EQ(b->records().at(uuid)["updated_at"], edited_at);
  auto pulls = fb.requests_to(SESSIONS);
  const std::string& first_page = pulls[pulls.size() - 2].target;  // the page with the edit, then the empty one
  EXPECT_NE(first_page.find("&received_at=gt."), std::string::npos) << first_page;
  EXPECT_NE(first_page.find("&order=received_at.asc,uuid.asc"), std::string::npos);
}

// Which records a device has pulled is tracked by the server's receipt
// time, never by a device's stamp: after a record from a device whose clock
// runs an hour ahead, a record pushed later from a device with a right clock
// (stamped an hour "before" the first) still reaches a third device.
TEST_F(SyncTest, AClockRunningAheadOnOneDeviceHidesNoLaterRecordFromAnother) {
  auto ahead = device(), right = device(), third = device();
  ahead->add("Cash", 10, 20);
  const int64_t now = ms_from_stamp(Json(now_iso()));
  ahead->exec("UPDATE sessions SET updated_at='" + stamp_from_ms(now + 3600000) + "'");  // its clock: an hour ahead
  ASSERT_TRUE(ahead->sync->run()["ok"]);
  ASSERT_TRUE(third->sync->run()["ok"]);
  ASSERT_EQ(third->records().size(), 1u);

  right->add("Cash", 5, 50);
  Json pushed = right->sync->run();
  ASSERT_TRUE(pushed["ok"]) << pushed.dump();
  ASSERT_EQ(pushed["pushed"], 1);
  Json pulled = third->sync->run();
  ASSERT_TRUE(pulled["ok"]) << pulled.dump();
  EXPECT_EQ(third->records().size(), 2u);
  EXPECT_EQ(third->records(), right->records());
  EXPECT_EQ(server_records(), third->records());
}

// Two devices edit one record; the older edit reaches the server last (its
// push was under way while the newer one was pushed). The server keeps the
// newer one, and both devices end with it.
TEST_F(SyncTest, OlderEditArrivingLastDoesNotOverwriteTheNewerOne) {
  auto a = device(), b = device();
  a->add("Cash", 10, 20);
  ASSERT_TRUE(a->sync->run()["ok"]);
  ASSERT_TRUE(b->sync->run()["ok"]);
  const std::string uuid = a->records().begin()->first;
  const int64_t now = ms_from_stamp(Json(now_iso()));
  a->exec("UPDATE sessions SET cash_out=111, updated_at='" + stamp_from_ms(now + 1000) + "' WHERE uuid='" + uuid + "'");
  b->exec("UPDATE sessions SET cash_out=222, updated_at='" + stamp_from_ms(now + 2000) + "' WHERE uuid='" + uuid + "'");

  fb.hold_after("POST", SESSIONS, 0);  // A's push waits on the way
  auto a_cycle = std::async(std::launch::async, [&] { return a->sync->run(); });
  ASSERT_TRUE(fb.wait_until_held());
  ASSERT_TRUE(b->sync->run()["ok"]);
  fb.release_held();
  ASSERT_TRUE(a_cycle.get()["ok"]);
  EXPECT_EQ(server_records().at(uuid)["cash_out"], 222.0);

  ASSERT_TRUE(a->sync->run()["ok"]);
  ASSERT_TRUE(b->sync->run()["ok"]);
  EXPECT_EQ(a->records().at(uuid)["cash_out"], 222.0);
  EXPECT_EQ(a->records(), b->records());
}

// A server record the local table cannot hold would otherwise fail every cycle.
TEST_F(SyncTest, ServerRecordTheTableCannotHoldIsSkippedAndThePushGoesOn) {
  put("a@b.c", "bad-type", "2030-01-01T00:00:00Z", {{"type", nullptr}});
  put("a@b.c", "bad-date", "2030-01-01T00:00:01Z", {{"date", nullptr}});
  put("a@b.c", "good", "2030-01-01T00:00:02Z");
  auto d = device();
  d->add("Cash", 1, 2);
  Json result = d->sync->run();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(result["pulled"], 3);
  EXPECT_EQ(result["applied"], 1);
  EXPECT_EQ(result["pushed"], 1);
  EXPECT_EQ(d->records().count("bad-type"), 0u);
  EXPECT_EQ(d->setting("sync_pulled_at"), "2030-01-01T00:00:02.000Z");
  EXPECT_TRUE(d->sync->run()["ok"]);
}

TEST_F(SyncTest, SecondOfThreePushBatchesFailsThenTheNextCycleConverges) {
  auto d = device();
  d->add("Cash", 1, 2);
  ASSERT_TRUE(d->sync->run()["ok"]);
  const auto before = d->records();
  const auto watermark = d->setting("sync_pulled_at"), last_ok = d->setting("sync_last_ok");
  put("a@b.c", "from-elsewhere", "2031-01-01T00:00:00Z");  // the pull writes it
  {
    Connection conn(d->db_file);
    Statement insert = conn.prepare(
        "INSERT INTO sessions(type,buy_in,cash_out,date,uuid,updated_at) VALUES('Cash',1,2,'2024-01-01',?,?)");
    for (int i = 0; i < 450; ++i) {
      insert.reset();
      insert.bind(1, new_uuid()).bind(2, "2024-01-01T00:00:00.000Z").run();
    }
    conn.commit();
  }
  fb.clear_requests();
  fb.fail_after("POST", SESSIONS, 1, 500, R"({"message":"batch refused"})");

  Json failed = d->sync->run();
  EXPECT_EQ(failed, (Json{{"ok", false}, {"error", "batch refused"}}));
  auto posts = fb.requests_to(SESSIONS);
  ASSERT_EQ(posts.size(), 4u);  // a pull page and the empty one, two batches; the third was not sent
  EXPECT_EQ(posts[2].header("Prefer"), "return=representation,resolution=merge-duplicates");
  EXPECT_EQ(Json::parse(posts[2].body).size(), 200u);
  EXPECT_EQ(server_records().size(), 1u + 1u + 200u);  // the first batch stays on the server
  EXPECT_EQ(d->pending(), 250);  // ... and stays marked; the failed and the unsent batch stay pending
  EXPECT_EQ(d->records().count("from-elsewhere"), 1u);  // the pulled page stays applied
  EXPECT_EQ(d->setting("sync_pulled_at"), watermark);  // the bookkeeping waits for a whole cycle
  EXPECT_EQ(d->setting("sync_last_ok"), last_ok);
  EXPECT_EQ(d->setting("sync_user_id"), *fb.user_id("a@b.c"));
  EXPECT_EQ(d->records().at(before.begin()->first), before.begin()->second);

  fb.clear_requests();
  Json again = d->sync->run();
  ASSERT_TRUE(again["ok"]) << again.dump();
  EXPECT_EQ(again["applied"], 0);  // the pull from the old watermark finds every version in place
  EXPECT_EQ(again["pushed"], 250);
  std::vector<size_t> sizes;
  for (const auto& r : fb.requests_to(SESSIONS))
    if (r.method == "POST") sizes.push_back(Json::parse(r.body).size());
  EXPECT_EQ(sizes, (std::vector<size_t>{200, 50}));
  EXPECT_EQ(d->pending(), 0);
  EXPECT_EQ(server_records().size(), 452u);
  EXPECT_EQ(d->records().size(), 452u);
  EXPECT_EQ(d->setting("sync_pulled_at"), "2031-01-01T00:00:00.000Z");
}

// A failed cycle keeps what it applied and what the server accepted, writes
// no bookkeeping, and the next cycle starts again from the old watermark.
TEST_F(SyncTest, FailedRequestsKeepTheOldWatermarkAndTheNextCycleConverges) {
  struct Case {
    const char* name;
    std::function<void(FakeBackend&)> arrange;
    std::string error_prefix;
    size_t applied;  // records of the first page, when that page went through
  };
  const std::vector<Case> cases = {
      {"connection dropped on the second page", [](FakeBackend& fb) { fb.drop_after("GET", SESSIONS, 1); },
       "Offline or unreachable: ", Sync::PAGE},
      {"time-out on the second page",
       [](FakeBackend& fb) { fb.stall_after("GET", SESSIONS, 1, std::chrono::milliseconds(3500)); },
       "Offline or unreachable: ", Sync::PAGE},
      {"HTML 502 from a proxy",
       [](FakeBackend& fb) { fb.fail_next(SESSIONS, 502, "<html><body>Bad Gateway</body></html>", 1, "text/html"); },
       "Request failed (502)", 0},
      {"access token refused mid-session and no refresh possible",
       [](FakeBackend& fb) {
         fb.expire_tokens();
         fb.revoke_refresh_tokens();
       },
       "Your sign-in has ended: sign in again to sync.", 0},
  };
  for (int i = 0; i < 600; ++i) put("a@b.c", new_uuid(), "2030-01-01T00:00:00Z");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = device();
    d->add("Cash", 1, 2);
    const size_t on_server = server_records().size();
    c.arrange(fb);
    Json result = d->sync->run();
    EXPECT_FALSE(result["ok"]);
    EXPECT_EQ(result["error"].get<std::string>().rfind(c.error_prefix, 0), 0u) << result.dump();
    EXPECT_EQ(d->records().size(), 1u + c.applied);
    EXPECT_EQ(d->pending(), 1);
    EXPECT_FALSE(d->setting("sync_last_ok"));
    EXPECT_FALSE(d->setting("sync_received_at"));
    // The log holds the account's records from the first applied page on.
    EXPECT_EQ(d->setting("sync_user_id"), c.applied ? fb.user_id("a@b.c") : std::nullopt);

    d->sign_in("a@b.c");  // the last case lost its session
    Json again = d->sync->run();
    ASSERT_TRUE(again["ok"]) << again.dump();
    EXPECT_EQ(again["pulled"], on_server);
    EXPECT_EQ(again["applied"], on_server - c.applied);  // what the failed cycle applied is not applied again
    EXPECT_EQ(d->pending(), 0);
    EXPECT_EQ(d->records(), server_records());
  }
}

// The program killed while its pull waits for the second page: the first
// page stays applied, nothing else of the cycle is written, and its next run
// (a new process) converges with the other device.
TEST_F(SyncTest, ProgramKilledBetweenTwoPullPagesConvergesOnItsNextRun) {
  auto a = device();
  {
    Connection conn(a->db_file);
    Statement insert = conn.prepare(
        "INSERT INTO sessions(type,buy_in,cash_out,date,uuid,updated_at) VALUES('Cash',?,2,'2024-01-01',?,?)");
    for (int i = 0; i < 250; ++i) {
      insert.reset();
      insert.bind(1, i).bind(2, new_uuid()).bind(3, "2024-01-01T00:00:00.000Z").run();
    }
    conn.commit();
  }
  ASSERT_TRUE(a->sync->run()["ok"]);
  ASSERT_TRUE(a->call("delete_session", {1})["ok"]);  // a tombstone travels too
  ASSERT_TRUE(a->sync->run()["ok"]);

  fb.set_max_rows(100);  // pages of 100
  auto b = device();     // its sign-in session is the one the program runs with
  b->add("Tournament", 30, 90);
  const std::vector<std::string> sync_now = {std::string(VARNIO_BUILD_DIR) + "/varnio-device", "--backend-url",
                                             fb.url(), "--data", b->dir.path().string(), "sync_now"};
  fb.hold_after("GET", SESSIONS, 1);
  ChildProcess first(sync_now);
  ASSERT_TRUE(fb.wait_until_held());
  EXPECT_EQ(first.kill_now().status, 128 + SIGKILL);
  fb.release_held();

  EXPECT_EQ(b->records().size(), 1u + 100u);
  EXPECT_EQ(b->pending(), 1);
  EXPECT_FALSE(b->setting("sync_received_at"));
  EXPECT_FALSE(b->setting("sync_last_ok"));
  {
    Connection conn(b->db_file);
    Statement check = conn.prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.text(0), "ok");
  }

  ChildProcess::Ended next = ChildProcess(sync_now).finish();
  ASSERT_EQ(next.status, 0) << next.output;
  Json result = Json::parse(next.output);
  ASSERT_TRUE(result["ok"]) << next.output;
  EXPECT_EQ(result["pulled"], 250);
  EXPECT_EQ(result["applied"], 150);
  EXPECT_EQ(result["pushed"], 1);
  ASSERT_TRUE(a->sync->run()["ok"]);
  EXPECT_EQ(a->records().size(), 251u);
  EXPECT_EQ(a->records(), b->records());
  EXPECT_EQ(b->records(), server_records());
  EXPECT_EQ(a->pending() + b->pending(), 0);
}

// The server's clock may run ahead of this computer's: the data API finds
// the access token expired before the program does.
TEST_F(SyncTest, TokenRefusedByTheDataApiIsRefreshedOnceAndTheRequestRetried) {
  auto d = device();
  d->add("Cash", 1, 2);
  fb.expire_tokens();
  fb.clear_requests();
  Json result = d->sync->run();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(result["pushed"], 1);
  EXPECT_EQ(fb.requests_to("/auth/v1/token").size(), 1u);
  auto data = fb.requests_to(SESSIONS);
  ASSERT_EQ(data.size(), 3u);  // the refused pull, the same pull again, the push
  EXPECT_EQ(data[0].target, data[1].target);
  EXPECT_NE(data[0].header("Authorization"), data[1].header("Authorization"));

  // Refused again after the refresh: one refresh, one retry, then the cycle fails.
  const std::string refused = R"({"code":"PGRST303","details":null,"hint":null,"message":"JWT expired"})";
  fb.fail_next(SESSIONS, 401, refused, 2);
  fb.clear_requests();
  Json failed = d->sync->run();
  EXPECT_EQ(failed, (Json{{"ok", false}, {"error", "JWT expired"}}));
  EXPECT_EQ(fb.requests_to("/auth/v1/token").size(), 1u);
  EXPECT_EQ(fb.requests_to(SESSIONS).size(), 2u);
  EXPECT_EQ(d->pending(), 0);

  // Another 401 (no PostgREST token code) is not a token problem: no refresh.
  fb.fail_next(SESSIONS, 401, R"({"message":"Invalid API key"})");
  fb.clear_requests();
  EXPECT_FALSE(d->sync->run()["ok"]);
  EXPECT_TRUE(fb.requests_to("/auth/v1/token").empty());
}

// One record the server refuses must not block the others, cycle after cycle.
TEST_F(SyncTest, RecordsTheServerRefusesStayPendingAndTheRestIsPushed) {
  auto d = device();
  for (int i = 0; i < 3; ++i) d->add("Cash", 10 + i, 20);
  // A field size the server's integer column cannot take.
  d->exec("UPDATE sessions SET field_size=12.5 WHERE buy_in=11");
  fb.clear_requests();
  Json result = d->sync->run();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(result["pushed"], 2);
  EXPECT_EQ(result["pending"], 1);
  EXPECT_EQ(result["refused"], 1);
  EXPECT_EQ(result["refused_message"], "invalid input syntax for type bigint: \"12.5\"");
  std::vector<size_t> sizes;
  for (const auto& r : fb.requests_to(SESSIONS))
    if (r.method == "POST") sizes.push_back(Json::parse(r.body).size());
  EXPECT_EQ(sizes, (std::vector<size_t>{3, 1, 2, 1, 1}));  // the batch, then its halves until the refused one is alone
  EXPECT_EQ(server_records().size(), 2u);
  Json status = d->call("sync_status");
  EXPECT_EQ(status["refused"], 1);
  EXPECT_EQ(status["refused_message"], result["refused_message"]);

  // Once the record is fixed, it goes and the report clears.
  d->exec("UPDATE sessions SET field_size=12, updated_at='" + now_iso() + "' WHERE buy_in=11");
  Json fixed = d->sync->run();
  ASSERT_TRUE(fixed["ok"]) << fixed.dump();
  EXPECT_EQ(fixed["pushed"], 1);
  EXPECT_EQ(fixed["refused"], 0);
  EXPECT_EQ(fixed["refused_message"], nullptr);
  EXPECT_EQ(server_records().size(), 3u);
}

// A stamp far in the future would beat every later edit for good; the server
// refuses it, and the record stays pending on its device.
// A record stamped far ahead of the server's clock (by a clock far ahead)
// would be refused: it is stamped again by the server's clock and goes. One
// whose last version on the server is itself that far ahead (a server
// without the guard took it) cannot come after it in a stamp the server
// takes: it waits, and the result says why.
TEST_F(SyncTest, RecordStampedFarAheadIsStampedAgainByTheServersClock) {
  auto d = device();
  d->add("Cash", 1, 2);
  d->add("Cash", 3, 4);
  d->add("Cash", 5, 6);
  d->exec("UPDATE sessions SET updated_at='9999-12-31T00:00:00.000Z' WHERE buy_in=1");
  d->exec("UPDATE sessions SET updated_at='9999-12-31T00:00:00.001Z', synced_at='9999-12-31T00:00:00.000Z' "
          "WHERE buy_in=5");
  const int64_t before = ms_from_stamp(Json(now_iso()));
  Json result = d->sync->run();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(result["pushed"], 2);
  EXPECT_EQ(result["refused"], 1);
  EXPECT_NE(result["refused_message"].get<std::string>().find("more than 24 hours ahead"), std::string::npos);
  ASSERT_EQ(server_records().size(), 2u);
  for (const auto& [uuid, record] : server_records()) {
    EXPECT_GE(ms_from_stamp(record["updated_at"]), before - 2000) << record.dump();
    EXPECT_LE(ms_from_stamp(record["updated_at"]), ms_from_stamp(Json(now_iso()))) << record.dump();
  }
  EXPECT_EQ(d->pending(), 1);
}

TEST_F(SyncTest, RefusedRefreshStopsTheCycleAndSaysToSignInAgain) {
  fb.set_token_lifetime(30);  // counted as expired at once: the cycle must refresh
  auto d = device();
  d->add("Cash", 1, 2);
  fb.fail_next("/auth/v1/token", 401, R"({"msg":"Invalid Refresh Token: Refresh Token Not Found"})");
  Json result = d->sync->run();
  EXPECT_EQ(result, (Json{{"ok", false}, {"error", SIGN_IN_ENDED}, {"signed_in", false},
                          {"email", nullptr}, {"last_sync", nullptr}, {"pending", 1}, {"refused", 0}, {"refused_message", nullptr},
                          {"unreadable", 0}, {"unreadable_message", nullptr}, {"watermark_note", nullptr}}));
  EXPECT_TRUE(fb.requests_to(SESSIONS).empty());
}

TEST_F(SyncTest, SignedOutNudgeStartsNothingAndSyncNowSkips) {
  auto d = device("");
  d->add("Cash", 1, 2);
  d->sync->nudge("write");
  EXPECT_TRUE(d->sync->wait_for_nudges(std::chrono::seconds(1)));
  Json result = d->call("sync_now");
  EXPECT_EQ(result.dump(), (Json{{"ok", true}, {"skipped", true}, {"reason", "not signed in"}, {"signed_in", false},
                                 {"email", nullptr}, {"last_sync", nullptr}, {"pending", 1}, {"refused", 0}, {"refused_message", nullptr},
                                 {"unreadable", 0}, {"unreadable_message", nullptr}, {"watermark_note", nullptr}})
                               .dump());
  EXPECT_EQ(d->setting("sync_project"), FakeBackend::PROJECT);  // the project check still ran
  EXPECT_TRUE(fb.requests().empty());
  EXPECT_EQ(d->call("sync_status"), (Json{{"signed_in", false}, {"email", nullptr}, {"last_sync", nullptr}, {"pending", 1}, {"refused", 0}, {"refused_message", nullptr},
                                                 {"unreadable", 0}, {"unreadable_message", nullptr}, {"watermark_note", nullptr}}));
}

TEST_F(SyncTest, ProjectChangeForgetsTheBookkeepingAndUploadsEverything) {
  auto d = device();
  d->add("Cash", 1, 2);
  d->add("Cash", 3, 4);
  ASSERT_TRUE(d->sync->run()["ok"]);
  // As if the log had last synced with another project, owned by someone else there.
  d->exec("UPDATE settings SET value='oldproject' WHERE key='sync_project'");
  d->exec("UPDATE settings SET value='old-owner' WHERE key='sync_user_id'");
  d->exec("INSERT INTO settings(key,value) VALUES('sync_pushed_at','x')");
  Json result = d->sync->run();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(result["pushed"], 2);
  EXPECT_EQ(d->setting("sync_project"), FakeBackend::PROJECT);
  EXPECT_EQ(d->setting("sync_user_id"), *fb.user_id("a@b.c"));
  EXPECT_FALSE(d->setting("sync_pushed_at"));
}

TEST_F(SyncTest, OwnerGuardRefusesAnotherAccountUntilTheDeviceIsReset) {
  put("other@b.c", "others-record", "2030-01-01T00:00:00Z");
  auto d = device();
  d->add("Cash", 1, 2);
  ASSERT_TRUE(d->sync->run()["ok"]);
  d->auth->sign_out();
  d->sign_in("other@b.c");
  d->add("Cash", 5, 6);
  const auto last_ok = d->setting("sync_last_ok");
  fb.clear_requests();

  EXPECT_EQ(d->sync->run(), (Json{{"ok", false}, {"error", OTHER_OWNER}, {"code", "other_owner"}}));
  EXPECT_TRUE(fb.requests_to(SESSIONS).empty());
  EXPECT_EQ(d->pending(), 1);
  EXPECT_EQ(d->setting("sync_last_ok"), last_ok);

  Json reset = d->call("reset_device");
  EXPECT_EQ(reset, (Json{{"ok", true}}));
  EXPECT_TRUE(d->auth->signed_in());
  Json result = d->sync->run();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(d->records().size(), 1u);
  EXPECT_EQ(d->records().count("others-record"), 1u);
  EXPECT_EQ(d->setting("sync_user_id"), *fb.user_id("other@b.c"));
}

// Every row of the outcome table of the two bridge deletions.
TEST_F(SyncTest, DeletionOutcomes) {
  const std::string data_signin = "You need to be signed in (and online) to delete your data.";
  const std::string account_signin = "You need to be signed in (and online) to delete your account.";
  const std::string data_na =
      "Data deletion isn't available yet on the server. Nothing was deleted — please try again after the next update.";

  {  // signed out
    auto d = device("");
    EXPECT_EQ(d->call("auth_delete_data"), (Json{{"ok", false}, {"error", data_signin}}));
    EXPECT_EQ(d->call("auth_delete_account"), (Json{{"ok", false}, {"error", account_signin}}));
    EXPECT_EQ(d->call("reset_device"), (Json{{"ok", false}, {"error", "Sign in first."}}));
  }
  struct Failure {
    int status;
    const char* body;
    std::string error;
  };
  for (const Failure& f : {Failure{404, R"({"code":"PGRST202","message":"Could not find the function"})", data_na},
                           Failure{400, R"({"message":"bad"})", data_na},
                           Failure{500, R"({"message":"database exploded"})", "database exploded"}}) {
    SCOPED_TRACE(f.status);
    auto d = device();
    d->add("Cash", 1, 2);
    ASSERT_TRUE(d->sync->run()["ok"]);
    fb.fail_next("/rest/v1/rpc/delete_my_data", f.status, f.body);
    EXPECT_EQ(d->call("auth_delete_data"), (Json{{"ok", false}, {"error", f.error}}));
    EXPECT_TRUE(d->auth->signed_in());
    EXPECT_EQ(d->records().size(), 1u);
    EXPECT_EQ(server_records().size(), 1u);
    ASSERT_EQ(d->call("auth_delete_data"), (Json{{"ok", true}}));  // the next case starts from an empty server
  }
  {  // success, local data the user's: server and local data erased, signed out
    auto d = device();
    d->add("Cash", 1, 2);
    ASSERT_TRUE(d->sync->run()["ok"]);
    EXPECT_EQ(d->call("auth_delete_data"), (Json{{"ok", true}}));
    EXPECT_TRUE(server_records().empty());
    EXPECT_TRUE(d->records().empty());
    EXPECT_FALSE(d->setting("sync_user_id"));
    EXPECT_FALSE(d->auth->signed_in());
    EXPECT_FALSE(std::filesystem::exists(d->dir / "auth.json"));
    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(d->dir.path()))
      copies += entry.path().filename().string().find("wipe") != std::string::npos;
    EXPECT_EQ(copies, 1);
  }
  {  // success, local data another account's: kept; the account itself deleted
    auto d = device("other@b.c");
    d->add("Cash", 7, 8);
    d->exec("INSERT INTO settings(key,value) VALUES('sync_user_id','someone-else')");
    EXPECT_EQ(d->call("auth_delete_account"), (Json{{"ok", true}, {"kept_local", true}}));
    EXPECT_EQ(d->records().size(), 1u);
    EXPECT_EQ(d->setting("sync_user_id"), "someone-else");
    EXPECT_FALSE(d->auth->signed_in());
    EXPECT_FALSE(fb.user_exists("other@b.c"));
  }
  {  // the owner cannot be read: the call itself fails, before any request
    auto d = device();
    d->exec("DROP TABLE settings");
    fb.clear_requests();
    EXPECT_THROW(d->call("auth_delete_data"), std::exception);
    EXPECT_TRUE(fb.requests_to("/rest/v1/rpc/delete_my_data").empty());
  }
}

// Erasing the server data must stop every computer of the account from
// pushing it back: its sign-out ends all sessions, not just this one's.
TEST_F(SyncTest, DeletingTheDataSignsOutEveryComputer) {
  fb.set_token_lifetime(30);  // counted as expired at once: every access_token() refreshes
  auto a = device(), b = device();
  ASSERT_EQ(fb.live_sessions("a@b.c"), 2);
  fb.clear_requests();
  EXPECT_EQ(a->call("auth_delete_data"), (Json{{"ok", true}}));
  EXPECT_EQ(fb.requests_to("/auth/v1/logout").back().target, "/auth/v1/logout?scope=global");
  EXPECT_EQ(fb.live_sessions("a@b.c"), 0);
  EXPECT_FALSE(b->auth->access_token());
}

// A deletion waits for a running cycle, so the cycle cannot upload the
// erased records again after the server's erasure.
TEST_F(SyncTest, DeletionWaitsForTheRunningCycle) {
  auto d = device();
  d->add("Cash", 1, 2);
  fb.hold_after("POST", SESSIONS, 0);
  auto cycle = std::async(std::launch::async, [&] { return d->sync->run(); });
  ASSERT_TRUE(fb.wait_until_held());
  auto deletion = std::async(std::launch::async, [&] { return d->call("auth_delete_data"); });
  EXPECT_EQ(deletion.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  EXPECT_TRUE(fb.requests_to("/rest/v1/rpc/delete_my_data").empty());
  fb.release_held();
  EXPECT_TRUE(cycle.get()["ok"]);
  EXPECT_EQ(deletion.get(), (Json{{"ok", true}}));
  EXPECT_TRUE(server_records().empty());
  EXPECT_TRUE(d->records().empty());
}


// A first sync larger than a cycle's page limit, its records all received
// within the same second (a first upload from another device leaves them so):
// each cycle goes on from the last key the one before it received, and one
// sync_now runs the cycles until nothing is left, its progress readable on
// the way.
TEST_F(SyncTest, AFirstSyncOfAnySizeEndsInOneSyncNowWithItsProgressSaid) {
  const int total = 250000;
  for (int i = 0; i < total; ++i) put("a@b.c", new_uuid(), "2030-01-01T00:00:00.000Z");
  auto d = device();
  EXPECT_EQ(d->call("get_sync_progress"), (Json{{"running", false}, {"pulled", 0}, {"about", nullptr}}));
  // Asked while the 300th page is on its way: 299 pages of 500 are in, and
  // the second cycle's first page brought the count of what was left.
  Json during;
  fb.before_request("GET", SESSIONS, 299, [&] { during = d->call("get_sync_progress"); });
  Json result = d->call("sync_now");
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(during, (Json{{"running", true}, {"pulled", 299 * Sync::PAGE}, {"about", total}}));
  EXPECT_EQ(result["pulled"], total);
  EXPECT_EQ(result["applied"], total);
  EXPECT_EQ(result["more"], false);
  EXPECT_EQ(result["cycles"], 3) << "two cycles stopped at their page limit";
  EXPECT_EQ(d->records().size(), static_cast<size_t>(total));
  EXPECT_EQ(d->setting("sync_pull_resume"), std::nullopt);
  EXPECT_EQ(d->call("get_sync_progress"), (Json{{"running", false}, {"pulled", 0}, {"about", nullptr}}));
  // The count is asked once per cycle, with its first page.
  int counted = 0;
  for (const auto& request : fb.requests_to(SESSIONS))
    counted += request.method == "GET" && request.header("Prefer") == "count=estimated" ? 1 : 0;
  EXPECT_EQ(counted, 3);
}

}  // namespace
}  // namespace varnio
