// The local wipe: everything erased in one go, after a safety copy.
#include <gtest/gtest.h>

#include "store/synced_tables.hpp"
#include "store/wipe.hpp"
#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"

namespace varnio {
namespace {

using testing::LocalDevice;
using testing::names_starting_with;
using testing::query_value;

void fill(LocalDevice& device) {
  Json fields{{"type", "Cash"}, {"buy_in", 10}, {"cash_out", 30}, {"date", "2024-05-01"}};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(device.call("add_session", Json::array({fields})), ok_result());
  ASSERT_EQ(device.call("delete_session", Json::array({2})), ok_result());  // a tombstone
  ASSERT_EQ(device.call("set_bankroll", Json::array({500}))["ok"], true);
  Connection conn(device.db_file);
  conn.exec("INSERT INTO settings(key,value) VALUES('sync_user_id','u1'),('sync_pulled_at','x'),('other','y')");
  conn.exec("UPDATE sessions SET synced_at=updated_at WHERE id=1");
  conn.commit();
}

TEST(Wipe, ErasesEveryRecordAndSettingKeepsTheIdSequenceAndNeverNudges) {
  LocalDevice device;
  fill(device);
  int nudges_before = device.nudges;

  EXPECT_EQ(device.call("wipe_local"), ok_result());
  EXPECT_EQ(query_value(device.db_file, "SELECT count(*) FROM sessions"), 0);
  EXPECT_EQ(query_value(device.db_file, "SELECT count(*) FROM settings"), 0);
  EXPECT_EQ(device.call("get_settings")["bankroll"], nullptr);
  EXPECT_EQ(device.nudges, nudges_before);

  // The copy holds what was there, tombstone included.
  auto copies = names_starting_with(device.dir.path(), "varnio.db.safety-wipe-");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(query_value((device.dir / copies[0]).string(), "SELECT count(*) FROM sessions"), 3);

  Json fields{{"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2}, {"date", "2024-05-02"}};
  ASSERT_EQ(device.call("add_session", Json::array({fields})), ok_result());
  EXPECT_EQ(query_value(device.db_file, "SELECT id FROM sessions"), 4);
}

TEST(Wipe, ErasesEverySyncedTableAndTheServersRefusals) {
  LocalDevice device;
  fill(device);
  Json wallet = device.call("add_wallet", Json::array({Json{{"name", "Stars"}, {"kind", "online"}}}));
  ASSERT_EQ(wallet["ok"], true) << wallet.dump();
  Json entry = device.call("add_ledger_entry", Json::array({Json{{"kind", "deposit"}, {"amount", 50},
                                                                 {"date", "2024-05-01"}, {"wallet", wallet["wallet"]["uuid"]}}}));
  ASSERT_EQ(entry["ok"], true) << entry.dump();
  Json tagged{{"type", "Cash"}, {"buy_in", 10}, {"cash_out", 30}, {"date", "2024-05-02"}, {"tags", "tilt"}};
  ASSERT_EQ(device.call("add_session", Json::array({tagged})), ok_result());
  ASSERT_EQ(query_value(device.db_file, "SELECT count(*) FROM session_tags"), 1);
  {
    Connection conn(device.db_file);
    conn.exec("INSERT INTO sync_refusals(uuid, updated_at, message) VALUES('u', 'x', 'refused')");
    conn.commit();
  }

  EXPECT_EQ(device.call("wipe_local"), ok_result());
  for (const LocalSyncedTable* table : local_synced_tables())
    EXPECT_EQ(query_value(device.db_file, std::string("SELECT count(*) FROM ") + table->name), 0) << table->name;
  EXPECT_EQ(query_value(device.db_file, "SELECT count(*) FROM wallets"), 0);
  EXPECT_EQ(query_value(device.db_file, "SELECT count(*) FROM ledger_entries"), 0);
  EXPECT_EQ(query_value(device.db_file, "SELECT count(*) FROM sync_refusals"), 0);
  EXPECT_EQ(query_value(device.db_file, "SELECT count(*) FROM session_tags"), 0);
}

TEST(Wipe, AnEmptyStoreIsWipedAndStillCopied) {
  LocalDevice device;
  EXPECT_EQ(device.call("wipe_local"), ok_result());
  EXPECT_EQ(names_starting_with(device.dir.path(), "varnio.db.safety-wipe-").size(), 1u);
}

TEST(Wipe, GoesOnWhenNoSafetyCopyCanBeMade) {
  // The copy's name would exceed the longest file name the system allows.
  testing::TempDir dir;
  std::string db = (dir / (std::string(240, 'v') + ".db")).string();
  {
    Connection conn(db);
    conn.exec("CREATE TABLE sessions(id INTEGER PRIMARY KEY AUTOINCREMENT, type TEXT)");
    conn.exec("CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT)");
    conn.exec("INSERT INTO sessions(type) VALUES('Cash')");
    conn.exec("INSERT INTO settings VALUES('bankroll','5')");
    conn.commit();
  }
  EXPECT_NO_THROW(wipe_local(db));
  EXPECT_EQ(query_value(db, "SELECT count(*) FROM sessions"), 0);
  EXPECT_EQ(query_value(db, "SELECT count(*) FROM settings"), 0);
  EXPECT_EQ(names_starting_with(dir.path(), std::string(240, 'v') + ".db.").size(), 0u);
}

TEST(Wipe, ADatabaseErrorIsReportedAndChangesNothing) {
  LocalDevice device;
  testing::write_bytes(device.db_file, "this is not a database, just text that is long enough to matter\n");
  Json result = device.call("wipe_local");
  EXPECT_EQ(result["ok"], false);
  EXPECT_EQ(result["error"], "file is not a database");
  EXPECT_EQ(testing::read_bytes(device.db_file), "this is not a database, just text that is long enough to matter\n");
}

}  // namespace
}  // namespace varnio
