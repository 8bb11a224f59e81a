#include "store/schema.hpp"

#include <set>
#include <vector>

#include "base/clock.hpp"
#include "store/record_versions.hpp"
#include "store/synced_tables.hpp"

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
// A record's tags travel and export as one text column ("good table, tilt"),
// which no index can answer "which records carry tilt" from. The table
// session_tags holds one row per record and tag, keyed by tag first, so a
// filter by tag is an index range. Triggers keep it in step with the column
// on every write, whichever code makes it (the page, imports, sync, an older
// version of the program cannot: it knows no tags column to write). The
// stored text is split on its commas by json_each over the text made into a
// JSON list; a tag holds no control character (the reading rule), so only
// quotes and backslashes need escaping. A text that still does not read
// leaves its record out of the index rather than failing the write.
constexpr const char* TAG_ROWS_OF_NEW =
    "INSERT OR IGNORE INTO session_tags(tag, session_id) "
    "SELECT trim(j.value), new.id FROM json_each(CASE WHEN json_valid(l.list) THEN l.list ELSE '[]' END) j, "
    "(SELECT '[\"' || replace(replace(replace(new.tags, '\\', '\\\\'), '\"', '\\\"'), ',', '\",\"') || "
    "'\"]' AS list) l "
    "WHERE new.tags IS NOT NULL AND trim(j.value) <> ''; ";

void create_tag_index(Connection& conn) {
  bool exists = false;
  {
    Statement table = conn.prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name='session_tags'");
    exists = table.step();
  }
  conn.exec("CREATE TABLE IF NOT EXISTS session_tags(tag TEXT NOT NULL, session_id INTEGER NOT NULL, "
            "PRIMARY KEY(tag, session_id)) WITHOUT ROWID");
  conn.exec("CREATE INDEX IF NOT EXISTS idx_session_tags_session ON session_tags(session_id)");
  conn.exec(std::string("CREATE TRIGGER IF NOT EXISTS session_tags_insert AFTER INSERT ON sessions BEGIN ") +
            TAG_ROWS_OF_NEW + "END");
  conn.exec(std::string("CREATE TRIGGER IF NOT EXISTS session_tags_update AFTER UPDATE OF tags ON sessions BEGIN "
                        "DELETE FROM session_tags WHERE session_id=old.id; ") +
            TAG_ROWS_OF_NEW + "END");
  conn.exec("CREATE TRIGGER IF NOT EXISTS session_tags_delete AFTER DELETE ON sessions BEGIN "
            "DELETE FROM session_tags WHERE session_id=old.id; END");
  // A file whose records hold tags but that has no index of them (the table
  // dropped by hand, a copy made without it) gets its rows now.
  if (!exists) conn.exec("UPDATE sessions SET tags=tags WHERE tags IS NOT NULL");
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
  create_session_indexes(conn);
  create_tag_index(conn);
  create_synced_tables(conn);
  create_record_versions(conn);
  conn.commit();
}

void create_session_indexes(Connection& conn) {
  for (const SessionIndex& index : SESSION_INDEXES)
    conn.exec(std::string("CREATE INDEX IF NOT EXISTS ") + index.name + " ON sessions(" + index.columns + ")");
}

void drop_session_indexes(Connection& conn) {
  conn.begin_if_needed();
  for (const SessionIndex& index : SESSION_INDEXES) conn.exec(std::string("DROP INDEX IF EXISTS ") + index.name);
}

void drop_session_indexes_for_bulk(Connection& conn) {
  conn.begin_if_needed();
  for (const SessionIndex& index : SESSION_INDEXES) {
    const std::string name = index.name;
    if (name == "idx_sessions_uuid" || name == "idx_sessions_game") continue;
    conn.exec("DROP INDEX IF EXISTS " + name);
  }
}

}  // namespace varnio
