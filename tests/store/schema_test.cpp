// Schema preparation, the upgrade of older files, settings rows and the
// connection's transaction behaviour.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "store/db.hpp"
#include "store/schema.hpp"
#include "store/settings.hpp"
#include "tests/support/local_device.hpp"
#include "tests/support/record_layout.hpp"

using namespace varnio;
using varnio::testing::TempDir;

// Runs init_db on new files, on files with older tables and on files it has already prepared, then
// inspects the result with plain SQL. Older files are built by hand and committed in an inner
// scope, so that their connection is closed before init_db opens the path. The remaining tests use
// a prepared database to pin how settings are replaced, which records DIRTY selects and when a
// Connection holds a transaction. Column lists are compared in order against FINAL_COLUMNS, the
// same pinned layout the record tests use.
static std::vector<std::string> columns_of(Connection& conn, const std::string& table) {
  std::vector<std::string> names;
  Statement info = conn.prepare("PRAGMA table_info(" + table + ")");
  while (info.step()) names.push_back(info.text(1));
  return names;
}

static const std::vector<std::string> FINAL_COLUMNS = varnio::testing::pinned_session_columns();

TEST(InitDb, NewDatabaseHasTheFinalSchema) {
  TempDir dir;
  std::string db = (dir / "new.db").string();
  init_db(db);
  init_db(db);  // running it again changes nothing
  Connection conn(db);
  EXPECT_EQ(columns_of(conn, "sessions"), FINAL_COLUMNS);
  EXPECT_EQ(columns_of(conn, "settings"), (std::vector<std::string>{"key", "value"}));
  std::set<std::string> indexes;
  Statement idx = conn.prepare("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='sessions'");
  while (idx.step()) indexes.insert(idx.text(0));
  // Only the presence of these three is checked, so another index on sessions does not fail the
  // test.
  EXPECT_TRUE(indexes.count("idx_sessions_uuid"));
  EXPECT_TRUE(indexes.count("idx_sessions_date"));
  EXPECT_TRUE(indexes.count("idx_sessions_game"));
  // step returns false when there is no row, so this says that a new database starts without
  // settings.
  EXPECT_FALSE(conn.prepare("SELECT 1 FROM settings").step());
}

TEST(InitDb, UpgradesADatabaseOfThePreviousVersionWithItsRecords) {
  TempDir dir;
  std::string db = (dir / "previous.db").string();
  {
    // The schema as the version before the record details left it, with a
    // synced record, a dirty one and a tombstone.
    Connection conn(db);
    // The inserts name no columns, so their values must follow the column order of this CREATE
    // TABLE. Record 1 has equal stamps, record 2 has no synced_at, and record 3 has deleted set to
    // 1. The table has no game or notes column, and there is no idx_sessions_game.
    conn.exec(
        "CREATE TABLE sessions (id INTEGER PRIMARY KEY AUTOINCREMENT, type TEXT NOT NULL, buy_in REAL NOT NULL,"
        " cash_out REAL NOT NULL, location TEXT, date TEXT NOT NULL, hours REAL, big_blind REAL,"
        " field_size INTEGER, uuid TEXT, updated_at TEXT, deleted INTEGER NOT NULL DEFAULT 0, synced_at TEXT);"
        "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT);"
        "CREATE INDEX idx_sessions_uuid ON sessions(uuid);"
        "CREATE INDEX idx_sessions_date ON sessions(date);"
        "INSERT INTO sessions VALUES(1,'Cash',100,250.5,'Club','2024-05-01',3.5,2,NULL,'u1',"
        " '2024-05-01T20:00:00.000Z',0,'2024-05-01T20:00:00.000Z');"
        "INSERT INTO sessions VALUES(2,'Tournament',55,0,NULL,'2024-05-02',NULL,NULL,120,'u2',"
        " '2024-05-02T20:00:00.000Z',0,NULL);"
        "INSERT INTO sessions VALUES(3,'Cash',1,2,'','2024-05-03',NULL,NULL,NULL,'u3',"
        " '2024-05-03T20:00:00.000Z',1,'2024-05-03T20:00:00.000Z');"
        "INSERT INTO settings VALUES('sync_received_at','2024-05-03T20:00:00.000Z');");
    // Closing without this would discard the inserted rows, leaving no records to upgrade.
    conn.commit();
  }
  // Gives each record as an array in SESSION_COLUMNS order with the DIRTY result last, so the
  // checks below can use back() for that flag. It opens a connection of its own on each call and
  // closes it on return, so none is left open when init_db runs again.
  auto snapshot = [&] {
    Connection conn(db);
    Statement rows = conn.prepare(std::string("SELECT ") + SESSION_COLUMNS + ", " + DIRTY + " FROM sessions ORDER BY id");
    Json out = Json::array();
    while (rows.step()) {
      Json row = Json::array();
      for (int col = 0; col < rows.column_count(); ++col) row.push_back(rows.json(col));
      out.push_back(row);
    }
    return out;
  };
  init_db(db);
  Json upgraded = snapshot();
  // Stops the test here if a record was lost, since the checks below index into the rows.
  ASSERT_EQ(upgraded.size(), 3u);
  Json first_row = varnio::testing::session_row({{"id", 1}, {"type", "Cash"}, {"buy_in", 100.0}, {"cash_out", 250.5},
                                                  {"location", "Club"}, {"date", "2024-05-01"}, {"hours", 3.5},
                                                  {"big_blind", 2.0}, {"uuid", "u1"},
                                                  {"updated_at", "2024-05-01T20:00:00.000Z"}, {"deleted", 0},
                                                  {"synced_at", "2024-05-01T20:00:00.000Z"}});
  // Record 1 holds the same text in updated_at and synced_at, so its flag is 0.
  first_row.push_back(0);  // DIRTY
  EXPECT_EQ(upgraded[0], first_row) << "values kept, details empty, a synced record stays synced";
  EXPECT_EQ(upgraded[1].back(), 1) << "a pending record stays pending";
  // Position 11, counted from 0, is deleted; a column added ahead of it in SESSION_COLUMNS would
  // shift this index.
  EXPECT_EQ(upgraded[2][11], 1) << "the tombstone stays one";
  {
    Connection conn(db);
    EXPECT_EQ(columns_of(conn, "sessions"), FINAL_COLUMNS);
    EXPECT_EQ(read_setting(conn, "sync_received_at"), "2024-05-03T20:00:00.000Z");
  }
  // Opened again (a restart): nothing changes, and the new columns take values.
  init_db(db);
  EXPECT_EQ(snapshot(), upgraded);
  Connection conn(db);
  conn.exec("UPDATE sessions SET game='NLH', notes='x' WHERE id=1");
  // Must precede init_db: it puts the update in the file and releases the write lock this
  // connection would otherwise still hold.
  conn.commit();
  init_db(db);
  // In SQL, joining with NULL gives NULL, so losing either of the two values makes this check
  // fail.
  Statement kept = conn.prepare("SELECT game || notes FROM sessions WHERE id=1");
  ASSERT_TRUE(kept.step());
  EXPECT_EQ(kept.text(0), "NLHx");
}

TEST(InitDb, UpgradesASixColumnDatabase) {
  TempDir dir;
  std::string db = (dir / "old.db").string();
  {
    Connection conn(db);
    // This older layout has no uuid, stamps or deleted flag and no settings table, so the upgrade
    // has to fill in values for both records as well as add columns.
    conn.exec(
        "CREATE TABLE sessions (id INTEGER PRIMARY KEY AUTOINCREMENT, type TEXT NOT NULL, buy_in REAL NOT NULL,"
        " cash_out REAL NOT NULL, location TEXT, date TEXT NOT NULL);"
        "INSERT INTO sessions(type,buy_in,cash_out,location,date) VALUES('Cash',100,150,'Home','2023-01-01');"
        "INSERT INTO sessions(type,buy_in,cash_out,location,date) VALUES('Tournament',20,0,'Club','2023-01-02');");
    conn.commit();
  }
  init_db(db);
  Connection conn(db);
  EXPECT_EQ(columns_of(conn, "sessions"), FINAL_COLUMNS);
  Statement rows = conn.prepare(std::string("SELECT uuid, updated_at, deleted, synced_at, ") + DIRTY +
                                " FROM sessions ORDER BY id");
  std::set<std::string> uuids;
  // The third group must start with 4, the UUID version, and the fourth with 8, 9, a or b, the
  // variant; letters must be lower case.
  const std::regex uuid_v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const std::regex stamp("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z");
  int count = 0;
  while (rows.step()) {
    ++count;
    EXPECT_TRUE(std::regex_match(rows.text(0), uuid_v4)) << rows.text(0);
    uuids.insert(rows.text(0));
    EXPECT_TRUE(std::regex_match(rows.text(1), stamp)) << rows.text(1);
    EXPECT_EQ(rows.int64(2), 0);
    // updated_at is filled but synced_at stays null, which is what makes the record dirty below.
    EXPECT_TRUE(rows.is_null(3));
    EXPECT_EQ(rows.int64(4), 1) << "every upgraded record is dirty";
  }
  EXPECT_EQ(count, 2);
  // The row count shows that both records survived; the size of the set shows that they did not
  // get the same uuid.
  EXPECT_EQ(uuids.size(), 2u);
}

TEST(InitDb, BackfillLeavesRecordsThatHaveAUuid) {
  TempDir dir;
  std::string db = (dir / "v.db").string();
  init_db(db);
  {
    Connection conn(db);
    // The two rows are opposites: this one has a uuid but no updated_at, the next has an
    // updated_at but no uuid.
    conn.exec("INSERT INTO sessions(type,buy_in,cash_out,date,uuid) VALUES('Cash',1,2,'2024-01-01','keep-me')");
    conn.exec("INSERT INTO sessions(type,buy_in,cash_out,date,updated_at) VALUES('Cash',1,2,'2024-01-01','2020-01-01T00:00:00.000Z')");
    conn.commit();
  }
  init_db(db);
  Connection conn(db);
  Statement rows = conn.prepare("SELECT uuid, updated_at FROM sessions ORDER BY id");
  ASSERT_TRUE(rows.step());
  EXPECT_EQ(rows.text(0), "keep-me");
  // A record that has a uuid is left alone entirely, so even its missing time stamp is not filled
  // in.
  EXPECT_TRUE(rows.is_null(1));
  ASSERT_TRUE(rows.step());
  EXPECT_FALSE(rows.is_null(0));
  EXPECT_EQ(rows.text(1), "2020-01-01T00:00:00.000Z") << "an existing time stamp is kept";
}

TEST(Settings, StateAndSetState) {
  TempDir dir;
  std::string db = (dir / "v.db").string();
  init_db(db);
  Connection conn(db);
  EXPECT_EQ(read_setting(conn, "sync_user_id"), std::nullopt);
  // The third argument is returned when the key has no row; without it the answer is nullopt.
  EXPECT_EQ(read_setting(conn, "sync_user_id", "none"), "none");
  write_setting(conn, "sync_user_id", "a");
  // The second write must replace the first, which the single counted row confirms at the end.
  write_setting(conn, "sync_user_id", "b");
  conn.commit();
  EXPECT_EQ(read_setting(conn, "sync_user_id"), "b");
  Statement count = conn.prepare("SELECT COUNT(*) FROM settings");
  count.step();
  EXPECT_EQ(count.int64(0), 1);
}

TEST(Dirty, ComparesTheTwoStamps) {
  TempDir dir;
  std::string db = (dir / "v.db").string();
  init_db(db);
  Connection conn(db);
  // The four rows cover the combinations: a has equal stamps, b was never synced, c has neither
  // stamp, d was changed after syncing.
  conn.exec(
      "INSERT INTO sessions(type,buy_in,cash_out,date,updated_at,synced_at) VALUES"
      "('a',1,1,'2024-01-01','T1','T1'),('b',1,1,'2024-01-01','T1',NULL),"
      "('c',1,1,'2024-01-01',NULL,NULL),('d',1,1,'2024-01-01','T2','T1')");
  conn.commit();
  // Only b and d may match. A plain <> would lose b, because comparing 'T1' with NULL gives NULL
  // and WHERE drops the row; c must count as equal although both its stamps are NULL.
  Statement dirty = conn.prepare(std::string("SELECT group_concat(type,'') FROM sessions WHERE ") + DIRTY);
  dirty.step();
  EXPECT_EQ(dirty.text(0), "bd");
}

TEST(Connection, WritesOpenATransactionThatCloseDiscards) {
  TempDir dir;
  std::string db = (dir / "v.db").string();
  init_db(db);
  {
    Connection conn(db);
    EXPECT_FALSE(conn.in_transaction());
    // The temporary statement is destroyed at the end of this line, so no open read remains when
    // the next check runs.
    conn.prepare("SELECT COUNT(*) FROM sessions").step();
    EXPECT_FALSE(conn.in_transaction()) << "reads take no lasting lock";
    // The write opens the transaction by itself, without an explicit BEGIN, and nothing in this
    // scope commits it.
    conn.prepare("INSERT INTO settings(key,value) VALUES('k','v')").run();
    EXPECT_TRUE(conn.in_transaction());
    // Another connection still reads the committed state and is not blocked.
    Connection other(db);
    Statement read = other.prepare("SELECT COUNT(*) FROM settings");
    read.step();
    EXPECT_EQ(read.int64(0), 0);
  }
  // Opened only after the scope has closed the writing connection, so it sees what was really left
  // in the file.
  Connection conn(db);
  Statement read = conn.prepare("SELECT COUNT(*) FROM settings");
  read.step();
  EXPECT_EQ(read.int64(0), 0) << "closing without commit discards the write";
}
