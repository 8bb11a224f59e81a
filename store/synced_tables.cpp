#include "store/synced_tables.hpp"

#include <array>
#include <set>

#include "store/deal_tables.hpp"
#include "store/ledger_tables.hpp"
#include "store/rates_table.hpp"
#include "store/schema.hpp"

namespace varnio {

std::span<const LocalSyncedTable* const> local_synced_tables() {
  // Wallets before the entries that name them, though nothing depends on
  // the order: an entry whose wallet has not arrived yet counts as unassigned.
  // Deals before their entries, likewise.
  static constexpr std::array<const LocalSyncedTable*, 6> TABLES = {
      &SESSIONS_TABLE, &WALLETS_TABLE, &LEDGER_ENTRIES_TABLE, &RATES_TABLE, &DEALS_TABLE, &DEAL_ENTRIES_TABLE};
  return TABLES;
}

std::string field_list(const LocalSyncedTable& table, const char* suffix, const char* separator) {
  std::string list;
  for (const RecordField& field : table.fields) {
    if (!list.empty()) list += separator;
    list += std::string(field.name) + suffix;
  }
  return list;
}

Json row_fields(const Statement& row, int first, const LocalSyncedTable& table) {
  Json fields = Json::object();
  for (const RecordField& field : table.fields) fields[field.name] = row.json(first++);
  return fields;
}

std::string create_table_statement(const LocalSyncedTable& table) {
  std::string statement =
      std::string("CREATE TABLE IF NOT EXISTS ") + table.name + " (id INTEGER PRIMARY KEY AUTOINCREMENT";
  for (const RecordField& field : table.fields)
    if (field.joined == Joined::FirstVersion) statement += ", " + column_definition(field, table.defaults);
  for (const BookkeepingColumn& column : SYNC_BOOKKEEPING)
    statement += std::string(", ") + column.name + " " + column.definition;
  // Where the upgrade of an older file appends them, so that every file
  // holds the same table.
  for (const RecordField& field : table.fields)
    if (field.joined != Joined::FirstVersion) statement += ", " + column_definition(field, table.defaults);
  return statement + ")";
}

namespace {
// Appends the fields that joined the table after its first version and that
// an older file lacks, in table order.
void add_missing_columns(Connection& conn, const LocalSyncedTable& table) {
  std::set<std::string> existing;
  {
    Statement info = conn.prepare(std::string("SELECT name FROM pragma_table_info('") + table.name + "')");
    while (info.step()) existing.insert(info.text(0));
  }
  for (const RecordField& field : table.fields)
    if (field.joined != Joined::FirstVersion && !existing.count(field.name))
      conn.exec(std::string("ALTER TABLE ") + table.name + " ADD COLUMN " + column_definition(field, table.defaults));
}
}  // namespace

void create_synced_tables(Connection& conn) {
  for (const LocalSyncedTable* table : local_synced_tables()) {
    if (!table->created_from_fields) continue;
    conn.exec(create_table_statement(*table));
    add_missing_columns(conn, *table);
    conn.exec(std::string("CREATE INDEX IF NOT EXISTS idx_") + table->name + "_uuid ON " + table->name + "(uuid)");
    for (const TableIndex& index : table->indexes)
      conn.exec(std::string("CREATE INDEX IF NOT EXISTS ") + index.name + " ON " + table->name + "(" + index.columns +
                ")");
  }
}

std::string column_definition(const RecordField& field, std::span<const ColumnDefault> defaults) {
  std::string definition = std::string(field.name) + " " + sql_type(field.stored_as) + (field.required ? " NOT NULL" : "");
  for (const ColumnDefault& fallback : defaults)
    if (std::string_view(fallback.column) == field.name) definition += std::string(" DEFAULT ") + fallback.value;
  return definition;
}

}  // namespace varnio
