#include "store/schema.hpp"

#include <set>
#include <vector>

#include "base/clock.hpp"
#include "store/ledger_tables.hpp"

namespace varnio {

namespace {
struct AddedColumn {
  std::string name;
  std::string statement;
};

std::string field_definition(const RecordField& field) {
  return std::string(field.name) + " " + sql_type(field.stored_as) + (field.required ? " NOT NULL" : "");
}

// The table a new file gets: id and the fields of the versions before sync.
std::string create_table_statement() {
  std::string statement = "CREATE TABLE IF NOT EXISTS sessions (id INTEGER PRIMARY KEY AUTOINCREMENT";
  for (const RecordField& field : RECORD_FIELDS)
    if (field.joined != Joined::AfterSync) statement += ", " + field_definition(field);
  return statement + ")";
}

// Columns that older files may lack, appended in this order: the fields that
// came before sync, the sync columns, the fields that came after them.
std::vector<AddedColumn> added_columns() {
  std::vector<AddedColumn> columns;
  auto add = [&](const std::string& name, const std::string& definition) {
    columns.push_back({name, "ALTER TABLE sessions ADD COLUMN " + definition});
  };
  for (const RecordField& field : RECORD_FIELDS)
    if (field.joined == Joined::BeforeSync) add(field.name, field_definition(field));
  for (const BookkeepingColumn& column : SYNC_BOOKKEEPING)
    add(column.name, std::string(column.name) + " " + column.definition);
  for (const RecordField& field : RECORD_FIELDS)
    if (field.joined == Joined::AfterSync) add(field.name, field_definition(field));
  return columns;
}
}  // namespace

void init_db(const std::string& db_file) {
  Connection conn = get_conn(db_file);
  conn.exec(create_table_statement());

  std::set<std::string> existing;
  {
    Statement info = conn.prepare("PRAGMA table_info(sessions)");
    while (info.step()) existing.insert(info.text(1));
  }
  for (const auto& column : added_columns())
    if (!existing.count(column.name)) conn.exec(column.statement);

  std::vector<int64_t> without_uuid;
  {
    Statement ids = conn.prepare("SELECT id FROM sessions WHERE uuid IS NULL");
    while (ids.step()) without_uuid.push_back(ids.int64(0));
  }
  if (!without_uuid.empty()) {
    Statement fill = conn.prepare("UPDATE sessions SET uuid=?, updated_at=COALESCE(updated_at,?) WHERE id=?");
    for (int64_t id : without_uuid) {
      fill.reset();
      fill.bind(1, new_uuid()).bind(2, now_iso()).bind(3, id).run();
    }
  }

  conn.exec("CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT)");
  // The records the server refused, with the stamp of the version refused:
  // the push leaves such a record out until it changes, instead of sending
  // it (and being refused) in every cycle. Kept beside the records, not in
  // them, so that record objects and the columns of `sessions` stay as
  // older versions of the program know them.
  conn.exec("CREATE TABLE IF NOT EXISTS sync_refusals(uuid TEXT PRIMARY KEY, updated_at TEXT, message TEXT)");
  conn.exec("CREATE INDEX IF NOT EXISTS idx_sessions_uuid ON sessions(uuid)");
  conn.exec("CREATE INDEX IF NOT EXISTS idx_sessions_date ON sessions(date)");
  // The list and the chart walk the live records in date order. This index
  // holds that order with everything the chart line and the common filters
  // read, so a walk never looks rows up in the table and a stretch far down
  // the list skips the rows before it inside the index.
  conn.exec("CREATE INDEX IF NOT EXISTS idx_sessions_listed ON sessions(deleted, date, id, type, cash_out, buy_in)");
  // Covers the list of games already used (get_games reads this index alone)
  // and serves a filter by game.
  conn.exec("CREATE INDEX IF NOT EXISTS idx_sessions_game ON sessions(game, deleted)");
  create_ledger_tables(conn);
  conn.commit();
}

}  // namespace varnio
