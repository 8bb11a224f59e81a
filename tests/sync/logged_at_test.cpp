// When and how a record was first logged stays as the device that wrote it
// first set it: through edits from the page, through the imports, through
// sync between two devices and through a push of the version of the program
// before the fields.
#include <gtest/gtest.h>

#include "backend/service_requests.hpp"
#include "base/clock.hpp"
#include "fake_backend.hpp"
#include "store/logged_at.hpp"
#include "tests/support/sync_devices.hpp"
#include "transfer/csv_export.hpp"

using namespace varnio;
using namespace varnio::testing;

namespace {

Json logged_of(SyncDevice& d, int64_t id = 1) {
  Json record = d.call("get_session", {id});
  return Json::array({record["logged_at"], record["logged_how"]});
}

const Json CASH{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 250}, {"date", "2026-03-05"}};

class LoggedAt : public OneAccountSyncTest {};

TEST_F(LoggedAt, TheDialogsWriteStampsItAndNoEditChangesIt) {
  auto d = device();
  int64_t before = system_now_ms();
  Json with_claim = CASH;
  with_claim["logged_at"] = "2020-01-01T00:00:00.000Z";  // the page cannot say when it was logged
  with_claim["logged_how"] = "imported";
  ASSERT_EQ(d->call("add_session", {with_claim}), ok_result());
  const Json logged = logged_of(*d);
  EXPECT_EQ(logged[1], "entered");
  ASSERT_TRUE(is_logged_at_form(logged[0].get<std::string>())) << logged;
  EXPECT_GE(logged[0].get<std::string>(), iso_of_ms(before));

  Json edit = CASH;
  edit["cash_out"] = 90;
  for (const Json& claim : {Json(nullptr), Json("2030-01-01T00:00:00.000Z")}) {
    edit["logged_at"] = claim;
    ASSERT_EQ(d->call("update_session", {1, edit}), ok_result());
    EXPECT_EQ(logged_of(*d), logged) << "an edit claiming " << claim;
  }
  EXPECT_EQ(d->call("get_session", {1})["cash_out"], 90.0);

  // A record older than the fields: an edit never makes up when it was logged.
  d->exec("UPDATE sessions SET logged_at=NULL, logged_how=NULL WHERE id=1");
  edit["logged_at"] = "2026-03-05T20:00:00.000Z";
  edit["logged_how"] = "entered";
  ASSERT_EQ(d->call("update_session", {1, edit}), ok_result());
  EXPECT_EQ(logged_of(*d), Json::array({nullptr, nullptr}));
}

TEST_F(LoggedAt, AnImportLogsNewRecordsAsImportedAndACopiedLogKeepsItsOwn) {
  auto source = device();
  ASSERT_EQ(source->call("add_session", {CASH}), ok_result());
  source->exec("UPDATE sessions SET logged_at='2026-03-05T21:00:00.000Z', logged_how='timer'");
  Json second = CASH;
  second["date"] = "2026-03-06";
  ASSERT_EQ(source->call("add_session", {second}), ok_result());
  source->exec("UPDATE sessions SET logged_at='not a time', logged_how='by magic' WHERE id=2");  // a damaged copy

  auto from_db = device();
  int64_t before = system_now_ms();
  ASSERT_EQ(from_db->call("import_from_db", {source->db_file})["imported"], 2);
  EXPECT_EQ(logged_of(*from_db, 1), Json::array({"2026-03-05T21:00:00.000Z", "timer"}));
  const Json damaged = logged_of(*from_db, 2);
  EXPECT_EQ(damaged[1], "imported") << "a value the log would not write is not taken";
  EXPECT_GE(damaged[0].get<std::string>(), iso_of_ms(before));

  // The export leaves the pair out; its import logs the records at the import.
  const std::string csv = (source->dir / "log.csv").string();
  ASSERT_EQ(write_sessions_csv(source->db_file, nullptr, csv), 2);
  auto from_csv = device();
  ASSERT_EQ(from_csv->call("import_from_csv", {csv})["imported"], 2);
  const Json one = logged_of(*from_csv, 1), two = logged_of(*from_csv, 2);
  EXPECT_EQ(one[1], "imported");
  EXPECT_EQ(one, two) << "one import, one instant";
  // Importing the file again finds both records, whatever they say of logging.
  Json again = from_csv->call("import_from_csv", {csv});
  EXPECT_EQ(again["duplicates"], 2) << again.dump();
  EXPECT_EQ(again["imported"], 0) << again.dump();
}

TEST_F(LoggedAt, SyncKeepsItOnBothDevicesThroughEditsAndAnOlderProgramsPush) {
  auto a = device(), b = device();
  ASSERT_EQ(a->call("add_session", {CASH}), ok_result());
  const Json logged = logged_of(*a);
  run_ok(*a);
  run_ok(*b);
  EXPECT_EQ(logged_of(*b), logged) << "the pull brings it";

  Json edit = CASH;
  edit["cash_out"] = 400;
  ASSERT_EQ(b->call("update_session", {1, edit}), ok_result());
  run_ok(*b);
  run_ok(*a);
  EXPECT_EQ(a->call("get_session", {1})["cash_out"], 400.0);
  EXPECT_EQ(logged_of(*a), logged) << "another device's edit keeps it";

  // The version before the fields pushes an edit naming only what it knows;
  // a careless client sends another instant. The server keeps its own.
  const std::string uuid = a->call("get_session", {1})["uuid"].get<std::string>();
  Json older = {{"type", "Cash"},   {"buy_in", 100},        {"cash_out", 500},   {"location", ""},
                {"date", "2026-03-05"}, {"uuid", uuid}, {"user_id", *fb.user_id("a@b.c")},
                {"updated_at", now_iso()}, {"deleted", false}};
  rest_request(quick_config(fb), "POST", "/sessions?on_conflict=uuid", *a->auth->access_token(), Json::array({older}),
               {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
  Json careless = older;
  careless["cash_out"] = 600;
  careless["updated_at"] = iso_of_ms(system_now_ms() + 1000);
  careless["logged_at"] = "2020-01-01T00:00:00.000Z";
  careless["logged_how"] = "imported";
  rest_request(quick_config(fb), "POST", "/sessions?on_conflict=uuid", *a->auth->access_token(),
               Json::array({careless}), {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
  run_ok(*a);
  run_ok(*b);
  for (SyncDevice* d : {a.get(), b.get()}) {
    EXPECT_EQ(d->call("get_session", {1})["cash_out"], 600.0);
    EXPECT_EQ(logged_of(*d), logged);
  }
  EXPECT_EQ(a->records(), b->records());
}

}  // namespace
