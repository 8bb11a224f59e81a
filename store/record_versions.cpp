#include "store/record_versions.hpp"

#include <string>

#include "base/json.hpp"

namespace varnio {

namespace {

// Set by the local wipe, whose deletions keep no versions (it clears them).
constexpr VersionReason WIPED = {"wiped", ""};

// The row's fields as one JSON array in the table's field order; the names
// are kept once, in the table's layout (record_version_layouts), not in
// every version. Every connection parses the triggers with the rest of the
// schema and every write compiles them, so their text is kept short.
std::string content_of_old(const LocalSyncedTable& table) {
  std::string values;
  for (const RecordField& field : table.fields) {
    if (!values.empty()) values += ",";
    values += std::string("old.") + field.name;
  }
  return "json_array(" + values + ")";
}

// The field names of `table` in order, as the JSON list its layout row holds.
std::string layout_fields(const LocalSyncedTable& table) {
  Json names = Json::array();
  for (const RecordField& field : table.fields) names.push_back(field.name);
  return names.dump();
}

bool has_column(Connection& conn, const char* table, const char* column) {
  Statement info = conn.prepare(std::string("SELECT 1 FROM pragma_table_info('") + table + "') WHERE name=?");
  info.bind(1, column);
  return info.step();
}

// The INSERT of the replaced version: `reason` and `by_deletion` are SQL of
// the trigger's change.
std::string insert_old_version(const LocalSyncedTable& table, int64_t layout, const std::string& default_reason,
                               const std::string& by_deletion) {
  return std::string("INSERT INTO record_versions(table_name,uuid,content,deleted,updated_at,replaced_at,reason,"
                     "unpushed,by_deletion,layout) VALUES('") +
         table.name + "',old.uuid," + content_of_old(table) +
         ",old.deleted,old.updated_at,strftime('%Y-%m-%dT%H:%M:%fZ','now'),"
         "COALESCE((SELECT reason FROM version_reason)," +
         default_reason + "),COALESCE(old.synced_at,'')<>COALESCE(old.updated_at,'')," + by_deletion + "," +
         std::to_string(layout) + ");";
}

std::string quoted(const char* code) { return std::string("'") + code + "'"; }

void make_trigger(Connection& conn, const std::string& name, const std::string& statement) {
  std::optional<std::string> stored;
  {
    Statement existing = conn.prepare("SELECT sql FROM sqlite_master WHERE type='trigger' AND name=?");
    existing.bind(1, name);
    if (existing.step()) stored = existing.opt_text(0);
  }
  if (stored == statement) return;
  if (stored) conn.exec("DROP TRIGGER " + name);
  conn.exec(statement);
}

std::string trigger_name(const LocalSyncedTable& table, const char* event) {
  return std::string("record_versions_") + table.name + "_" + event;
}

}  // namespace

int64_t version_layout_id(Connection& conn, const LocalSyncedTable& table) {
  const std::string fields = layout_fields(table);
  conn.prepare("INSERT OR IGNORE INTO record_version_layouts(table_name,fields) VALUES(?,?)")
      .bind(1, table.name)
      .bind(2, fields)
      .run();
  Statement id = conn.prepare("SELECT id FROM record_version_layouts WHERE table_name=? AND fields=?");
  id.bind(1, table.name).bind(2, fields);
  id.step();
  return id.int64(0);
}

std::string_view version_reason_words(std::string_view code) {
  for (const VersionReason& reason : VERSION_REASONS)
    if (code == reason.code) return reason.words;
  return code;
}

std::array<std::string, 2> version_trigger_statements(const LocalSyncedTable& table, int64_t layout) {
  // Only a change of a field or of the deleted flag keeps a version.
  std::string changed = "old.deleted IS NOT new.deleted";
  for (const RecordField& field : table.fields)
    changed += std::string(" OR old.") + field.name + " IS NOT new." + field.name;
  const std::string deletes = "(new.deleted<>0 AND old.deleted=0)";
  std::string update = "CREATE TRIGGER " + trigger_name(table, "update") + " AFTER UPDATE ON " + table.name +
                       " WHEN old.uuid IS NOT NULL AND (" + changed + ") BEGIN " +
                       insert_old_version(table, layout,
                                          "CASE WHEN " + deletes + " THEN " + quoted(version_reason::DELETED.code) +
                                              " ELSE " + quoted(version_reason::EDITED.code) + " END",
                                          deletes) +
                       " END";
  std::string removal = "CREATE TRIGGER " + trigger_name(table, "delete") + " AFTER DELETE ON " + table.name +
                        " WHEN old.uuid IS NOT NULL AND (SELECT reason FROM version_reason) IS NOT " +
                        quoted(WIPED.code) + " BEGIN " +
                        insert_old_version(table, layout, quoted(version_reason::DELETED.code), "old.deleted=0") + " END";
  return {update, removal};
}

void create_record_versions(Connection& conn) {
  // `unpushed`: the version replaced was this device's edit not yet on the
  // server; `by_deletion`: the change that replaced it deleted the record.
  conn.exec(
      "CREATE TABLE IF NOT EXISTS record_versions(id INTEGER PRIMARY KEY, table_name TEXT NOT NULL, "
      "uuid TEXT NOT NULL, content TEXT NOT NULL, deleted INTEGER NOT NULL, updated_at TEXT, "
      "replaced_at TEXT NOT NULL, reason TEXT NOT NULL, unpushed INTEGER NOT NULL, by_deletion INTEGER NOT NULL)");
  // `layout`: the record_version_layouts row naming the fields of `content`,
  // a JSON array in field order. A file made before the layouts holds
  // versions whose content is a JSON object of the fields, and no layout.
  if (!has_column(conn, "record_versions", "layout")) conn.exec("ALTER TABLE record_versions ADD COLUMN layout INTEGER");
  conn.exec(
      "CREATE TABLE IF NOT EXISTS record_version_layouts(id INTEGER PRIMARY KEY, table_name TEXT NOT NULL, "
      "fields TEXT NOT NULL, UNIQUE(table_name, fields))");
  conn.exec("CREATE INDEX IF NOT EXISTS idx_record_versions_uuid ON record_versions(uuid)");
  conn.exec(
      "CREATE INDEX IF NOT EXISTS idx_record_versions_deletions ON record_versions(by_deletion) WHERE by_deletion=1");
  // The lost edits, by when they were lost (the sync status lists the recent ones).
  conn.exec(std::string("CREATE INDEX IF NOT EXISTS idx_record_versions_lost ON record_versions(replaced_at) WHERE ") +
            LOST_EDIT_CONDITION);
  conn.exec("CREATE TABLE IF NOT EXISTS version_reason(reason TEXT NOT NULL)");
  for (const LocalSyncedTable* table : local_synced_tables()) {
    auto [update, removal] = version_trigger_statements(*table, version_layout_id(conn, *table));
    make_trigger(conn, trigger_name(*table, "update"), update);
    make_trigger(conn, trigger_name(*table, "delete"), removal);
  }
}

void set_version_reason(Connection& conn, const VersionReason& reason) {
  conn.exec("DELETE FROM version_reason");
  conn.prepare("INSERT INTO version_reason(reason) VALUES(?)").bind(1, reason.code).run();
}

void clear_version_reason(Connection& conn) { conn.exec("DELETE FROM version_reason"); }

void set_wipe_reason(Connection& conn) { set_version_reason(conn, WIPED); }

int64_t newest_version_id(Connection& conn) {
  Statement newest = conn.prepare("SELECT COALESCE(MAX(id),0) FROM record_versions");
  newest.step();
  return newest.int64(0);
}

}  // namespace varnio
