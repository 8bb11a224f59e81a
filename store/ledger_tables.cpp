/*
 * Turns a ledger table's field description into its CREATE TABLE text and runs it, with the
 * table's indexes, on the caller's connection; IF NOT EXISTS in every statement leaves tables and
 * indexes that are already there as they are.
 */
#include "store/ledger_tables.hpp"

#include "store/schema.hpp"

namespace varnio {

std::string create_ledger_table_statement(const LocalSyncedTable& table) {
  std::string statement =
      std::string("CREATE TABLE IF NOT EXISTS ") + table.name + " (id INTEGER PRIMARY KEY AUTOINCREMENT";
  // Each column brings its own leading comma, which is right even for the first because id has
  // opened the list.
  for (const RecordField& field : table.fields) statement += ", " + column_definition(field, table.defaults);
  for (const BookkeepingColumn& column : SYNC_BOOKKEEPING)
    statement += std::string(", ") + column.name + " " + column.definition;
  return statement + ")";
}

void create_ledger_tables(Connection& conn) {
  for (const LocalSyncedTable* table : {&WALLETS_TABLE, &LEDGER_ENTRIES_TABLE}) {
    conn.exec(create_ledger_table_statement(*table));
    conn.exec(std::string("CREATE INDEX IF NOT EXISTS idx_") + table->name + "_uuid ON " + table->name + "(uuid)");
  }
  // The list walks the live entries newest first; the balances sum them by wallet.
  conn.exec("CREATE INDEX IF NOT EXISTS idx_ledger_entries_listed ON ledger_entries(deleted, date, id)");
}

}  // namespace varnio
