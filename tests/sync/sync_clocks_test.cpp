// Devices whose clocks are a day or more from the server's: an edit always
// beats the version it was made from, nothing the server would refuse waits
// for ever, and every device ends with every record the server holds.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "base/calendar.hpp"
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
using testing::quick_config;
using testing::expect_all_tables_converged;
using testing::local_rows;
using testing::server_rows;
using testing::SyncDevice;

constexpr int64_t HOUR_MS = 3600 * 1000;

// Puts the fake's clock back when a test ends: it is one for the process.
struct ServerClockGuard {
  FakeBackend& fb;
  ~ServerClockGuard() { fb.set_clock_offset(std::chrono::milliseconds(0)); }
};

Json run_ok(SyncDevice& d) {
  Json result = d.sync->run();
  EXPECT_EQ(result["ok"], true) << result.dump();
  return result;
}

Json ok(SyncDevice& d, const std::string& op, Json args) {
  Json result = d.call(op, std::move(args));
  EXPECT_EQ(result["ok"], true) << op << ": " << result.dump();
  return result;
}

// One kind of record: made on device A, edited on device B; `edited` says
// whether a record's fields carry B's edit.
struct Kind {
  const char* name;
  const SyncedTable& table;
  std::function<std::string(SyncDevice&)> make;  // its uuid
  std::function<void(SyncDevice&, const std::string&)> edit;
  std::function<bool(const Json&)> edited;
};

std::vector<Kind> kinds() {
  return {
      {"a session", sessions_table(),
       [](SyncDevice& d) {
         d.add("Cash", 10, 20);
         return local_rows(d, sessions_table()).begin()->first;
       },
       [](SyncDevice& d, const std::string&) {
         ok(d, "update_session",
            {d.call("get_sessions", {nullptr})[0]["id"],
             {{"type", "Cash"}, {"buy_in", 10}, {"cash_out", 300}, {"date", "2024-05-01"}}});
       },
       [](const Json& row) { return row["cash_out"] == 300.0; }},
      {"a wallet", wallets_table(),
       [](SyncDevice& d) {
         return ok(d, "add_wallet", {{{"name", "Stars"}, {"kind", "online"}}})["wallet"]["uuid"].get<std::string>();
       },
       [](SyncDevice& d, const std::string& uuid) {
         ok(d, "update_wallet", {uuid, {{"name", "Stars edited"}, {"kind", "online"}}});
       },
       [](const Json& row) { return row["name"] == "Stars edited"; }},
      {"a ledger entry", ledger_entries_table(),
       [](SyncDevice& d) {
         std::string wallet = ok(d, "add_wallet", {{{"name", "Cage"}, {"kind", "cash"}}})["wallet"]["uuid"];
         return ok(d, "add_ledger_entry",
                   {{{"kind", "deposit"}, {"amount", 500}, {"date", "2024-05-01"}, {"wallet", wallet}}})["entry"]["uuid"]
             .get<std::string>();
       },
       [](SyncDevice& d, const std::string& uuid) {
         Json entry = d.call("get_ledger_entries", {nullptr, 0, 10})["entries"][0];
         ok(d, "update_ledger_entry",
            {uuid, {{"kind", "deposit"}, {"amount", 700}, {"date", "2024-05-01"}, {"wallet", entry["wallet"]}}});
       },
       [](const Json& row) { return row["amount"] == 700.0; }},
  };
}

// Device B's clock is hours off the server's; device A's is the server's
// (its records are stamped by it). B edits what A made: the edit wins on
// every device, however far B's clock is off.
TEST(SyncClocks, AnEditOnAClockFarFromTheServersIsKeptEverywhere) {
  struct Case {
    const char* name;
    int64_t server_ahead_ms;  // the server's clock (and A's) less B's
  };
  const Case cases[] = {
      {"B's clock 23.5 hours behind", 23 * HOUR_MS + HOUR_MS / 2},
      {"B's clock 30 hours behind", 30 * HOUR_MS},
      {"B's clock three days ahead", -72 * HOUR_MS},
  };
  for (const Case& c : cases) {
    for (const Kind& kind : kinds()) {
      SCOPED_TRACE(std::string(c.name) + ", " + kind.name);
      FakeBackend fb;
      ServerClockGuard guard{fb};
      fb.start();
      fb.create_user("a@b.c", "pw");
      fb.set_clock_offset(std::chrono::milliseconds(c.server_ahead_ms));
      SyncDevice a(quick_config(fb)), b(quick_config(fb));
      a.sign_in("a@b.c");
      b.sign_in("a@b.c");
      const std::string uuid = kind.make(a);
      // A's records carry the server's time, as A's clock has it.
      const std::string server_now = stamp_from_ms(system_now_ms() + c.server_ahead_ms);
      for (const SyncedTable* table : synced_tables())
        a.exec("UPDATE " + table->local_table + " SET updated_at='" + server_now + "'");
      run_ok(a);
      run_ok(b);
      if (local_rows(b, kind.table).count(uuid) != 1) {
        ADD_FAILURE() << "B did not receive A's record";
        continue;
      }

      kind.edit(b, uuid);
      run_ok(b);
      run_ok(a);
      run_ok(b);
      expect_all_tables_converged(fb, {&a, &b});
      EXPECT_TRUE(kind.edited(server_rows(fb, kind.table).at(uuid))) << server_rows(fb, kind.table).at(uuid).dump();
    }
  }
}

// Device B's clock runs three days ahead of the server's. A record B made
// before it ever synced is stamped beyond what the server takes, and so is
// an edit B made before it knew the server's time (here: its clock jumped
// ahead after a sync). Each is stamped again by the server's clock when it
// goes, the edit still after the version it changed; before, the server
// refused them for good.
TEST(SyncClocks, RecordsStampedByAClockFarAheadAreStampedAgainByTheServersClock) {
  constexpr int64_t AHEAD_MS = 72 * HOUR_MS;
  FakeBackend fb;
  ServerClockGuard guard{fb};
  fb.start();
  fb.create_user("a@b.c", "pw");
  fb.set_clock_offset(std::chrono::milliseconds(-AHEAD_MS));
  SyncDevice a(quick_config(fb)), b(quick_config(fb));
  a.sign_in("a@b.c");
  b.sign_in("a@b.c");
  a.add("Cash", 10, 20);
  a.exec("UPDATE sessions SET updated_at='" + stamp_from_ms(system_now_ms() - AHEAD_MS) + "'");  // A: the server's clock
  run_ok(a);
  b.add("Tournament", 50, 0);  // offline, on B's clock
  Json first = run_ok(b);
  EXPECT_EQ(first["pushed"], 1) << first.dump();
  EXPECT_EQ(first["refused"], 0) << first.dump();

  // B forgets the server's clock, as after a sync made before its clock
  // jumped ahead, and edits A's record by its own clock.
  b.exec("DELETE FROM settings WHERE key='sync_server_clock_offset'");
  Json cash = b.call("get_sessions", {Json{{"type", "Cash"}}})[0];
  ok(b, "update_session",
     {cash["id"], {{"type", "Cash"}, {"buy_in", 10}, {"cash_out", 300}, {"date", "2024-05-01"}}});
  Json second = run_ok(b);
  EXPECT_EQ(second["pushed"], 1) << second.dump();
  EXPECT_EQ(second["refused"], 0) << second.dump();
  run_ok(a);
  expect_all_tables_converged(fb, {&a, &b});
  std::map<std::string, Json> server = server_rows(fb, sessions_table());
  ASSERT_EQ(server.size(), 2u);
  for (const auto& [uuid, row] : server) {
    EXPECT_LE(ms_from_stamp(row["updated_at"]), system_now_ms() - AHEAD_MS + HOUR_MS) << row.dump();
    if (row["type"] == "Cash") EXPECT_EQ(row["cash_out"], 300.0);
  }
}

}  // namespace
}  // namespace varnio
