// The ledger's tables as their field rows make them: the same tables that
// files of earlier versions hold, so such a file opens unchanged.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "store/db.hpp"
#include "store/ledger_tables.hpp"
#include "store/schema.hpp"
#include "tests/support/local_device.hpp"

namespace varnio {
namespace {

using testing::TempDir;

// The statements the tables were created with before they were made from
// the field rows, as files of those versions hold them.
constexpr const char* WRITTEN_OUT[] = {
    "CREATE TABLE IF NOT EXISTS wallets (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
    "kind TEXT NOT NULL, currency TEXT, archived INTEGER NOT NULL DEFAULT 0, "
    "uuid TEXT, updated_at TEXT, deleted INTEGER NOT NULL DEFAULT 0, synced_at TEXT)",
    "CREATE TABLE IF NOT EXISTS ledger_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
    "amount REAL NOT NULL, date TEXT NOT NULL, wallet TEXT NOT NULL, to_wallet TEXT, note TEXT, "
    "uuid TEXT, updated_at TEXT, deleted INTEGER NOT NULL DEFAULT 0, synced_at TEXT)",
    "CREATE INDEX IF NOT EXISTS idx_wallets_uuid ON wallets(uuid)",
    "CREATE INDEX IF NOT EXISTS idx_ledger_entries_uuid ON ledger_entries(uuid)",
    "CREATE INDEX IF NOT EXISTS idx_ledger_entries_listed ON ledger_entries(deleted, date, id)",
    // The fields that joined later, as the upgrade appends them.
    "ALTER TABLE ledger_entries ADD COLUMN received_amount REAL",
};

// Every column of `table` as PRAGMA table_info gives it: position, name,
// type, NOT NULL, default, key; one line each.
std::string table_info(Connection& conn, const std::string& table) {
  std::string info;
  Statement rows = conn.prepare("SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
  rows.bind(1, table);
  while (rows.step())
    info += rows.json(0).dump() + " " + rows.text(1) + " " + rows.text(2) + " " + rows.json(3).dump() + " " +
            rows.json(4).dump() + " " + rows.json(5).dump() + "\n";
  return info;
}

// The ledger's part of the schema: each table's columns and its statement,
// and the indexes on the two tables.
std::string ledger_schema(const std::string& db_file) {
  Connection conn(db_file);
  std::string schema;
  for (const LocalSyncedTable* table : {&WALLETS_TABLE, &LEDGER_ENTRIES_TABLE}) schema += table_info(conn, table->name);
  Statement sql = conn.prepare(
      "SELECT type, name, sql FROM sqlite_master WHERE tbl_name IN ('wallets','ledger_entries') ORDER BY type, name");
  while (sql.step()) schema += sql.text(0) + " " + sql.text(1) + ": " + sql.text(2) + "\n";
  return schema;
}

TEST(LedgerTables, TheTablesMadeFromTheFieldRowsAreThoseOfEarlierVersions) {
  TempDir dir;
  std::string earlier = (dir / "earlier.db").string(), made = (dir / "made.db").string();
  {
    Connection conn(earlier);
    for (const char* statement : WRITTEN_OUT) conn.exec(statement);
    conn.commit();
  }
  {
    Connection conn(made);
    create_synced_tables(conn);
    conn.commit();
  }
  const std::string expected = ledger_schema(earlier);
  EXPECT_NE(expected.find("4 archived INTEGER 1 \"0\" 0"), std::string::npos) << expected;
  EXPECT_EQ(ledger_schema(made), expected);

  // A file of an earlier version opens without a change to those tables.
  init_db(earlier);
  EXPECT_EQ(ledger_schema(earlier), expected);
}

TEST(LedgerTables, AFileOfTheFirstVersionGainsTheLaterFieldsAndKeepsItsRows) {
  TempDir dir;
  std::string first = (dir / "first.db").string(), made = (dir / "made.db").string();
  {
    Connection conn(first);
    for (const char* statement : WRITTEN_OUT)
      if (!std::string_view(statement).starts_with("ALTER")) conn.exec(statement);
    conn.exec("INSERT INTO ledger_entries(kind, amount, date, wallet, uuid, updated_at) "
              "VALUES('deposit', 50, '2026-01-02', 'w', 'e1', '2026-01-02T10:00:00.000Z')");
    conn.commit();
  }
  init_db(first);
  init_db(made);
  EXPECT_EQ(ledger_schema(first), ledger_schema(made));
  Connection conn(first);
  Statement row = conn.prepare("SELECT amount, received_amount FROM ledger_entries WHERE uuid='e1'");
  ASSERT_TRUE(row.step());
  EXPECT_EQ(row.real(0), 50.0);
  EXPECT_TRUE(row.is_null(1));
}

TEST(LedgerTables, TheStatementsNameTheFieldsInTableOrder) {
  EXPECT_EQ(field_list(WALLETS_TABLE), "name,kind,currency,archived");
  EXPECT_EQ(field_list(LEDGER_ENTRIES_TABLE, "=?"),
            "kind=?,amount=?,date=?,wallet=?,to_wallet=?,note=?,received_amount=?");
  EXPECT_EQ(column_definition(WALLET_FIELDS[3], WALLETS_TABLE.defaults), "archived INTEGER NOT NULL DEFAULT 0");
  EXPECT_EQ(column_definition(LEDGER_ENTRY_FIELDS[4]), "to_wallet TEXT");
}

}  // namespace
}  // namespace varnio
