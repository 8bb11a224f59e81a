/*
 * Answers questions about the rows of record_versions, which the SQLite triggers fill, and writes
 * one of those rows back into its record's table. Table names and uuids given as JSON are checked
 * first, since a table name ends up in the text of the SQL. Stored content passes through
 * version_fields, so the history, the deletions list and the restore all see the fields the table
 * has now, whatever layout the version was kept under. The first three calls open their own
 * connection; the lost-edit ones work on the caller's.
 */
#include "store/record_history.hpp"

#include <optional>
#include <vector>

#include "base/errors.hpp"
#include "base/values.hpp"
#include "store/edit_stamp.hpp"
#include "store/record_versions.hpp"
#include "store/synced_tables.hpp"
#include "store/wallet_restore.hpp"

namespace varnio {

namespace {

constexpr int64_t DEFAULT_HISTORY_VERSIONS = 100;
constexpr int64_t DEFAULT_DELETED_PAGE = 50;
constexpr int64_t MAX_DELETED_PAGE = 1000;
constexpr int64_t LOST_EDIT_RECORDS_LISTED = 20;

// A table name cannot be bound as a SQL parameter, so callers join it into the statement. Only
// names found among the synced tables get that far; anything else, a non-string included, throws.
const LocalSyncedTable& synced_table_named(const Json& name) {
  if (name.is_string())
    for (const LocalSyncedTable* table : local_synced_tables())
      if (name.get_ref<const std::string&>() == table->name) return *table;
  throw ValidationError("There is no table of records by that name.", "table", "unknown_table");
}

// Only an empty or non-string uuid is refused; the format is not checked. A uuid nobody has yields
// a history with a null record and no versions.
std::string read_uuid(const Json& uuid) {
  if (!uuid.is_string() || uuid.get_ref<const std::string&>().empty())
    throw ValidationError("A record is named by its uuid.", "uuid", "invalid");
  return uuid.get<std::string>();
}

// Both bounds are inclusive, and the fallback taken for null goes through the same check. With 1
// to 1000, a 0 throws; it is not raised to 1.
int64_t read_bounded(const Json& value, const char* what, int64_t fallback, int64_t lowest, int64_t highest) {
  int64_t read = value.is_null() ? fallback : read_integer(value, what);
  if (read < lowest || read > highest)
    throw ValidationError(std::string(what) + " must be from " + std::to_string(lowest) + " to " +
                          std::to_string(highest) + ".");
  return read;
}

// The fields one change made: from `before` (fields and deleted flag) to `after`.
Json changes_between(const LocalSyncedTable& table, const Json& before, const Json& after) {
  // Both sides must hold a member for every field of the table, because reading a const Json by
  // name does not add a missing one. version_fields meets this by filling gaps with null.
  Json changes = Json::array();
  for (const RecordField& field : table.fields) {
    const Json& was = before["fields"][field.name];
    const Json& is = after["fields"][field.name];
    if (was != is) changes.push_back({{"field", field.name}, {"label", field.label}, {"before", was}, {"after", is}});
  }
  // Callers turn the stored 0 or 1 into a boolean on both sides, so this compares like with like.
  if (before["deleted"] != after["deleted"])
    changes.push_back({{"field", "deleted"}, {"label", "Deleted"}, {"before", before["deleted"]}, {"after", after["deleted"]}});
  return changes;
}

// "?,?,...", `count` of them.
std::string placeholders(size_t count) {
  // The comma goes before every mark but the first: 3 gives "?,?,?" and 0 gives an empty list.
  std::string list;
  for (size_t i = 0; i < count; ++i) list += i ? ",?" : "?";
  return list;
}

}  // namespace

Json version_fields(const LocalSyncedTable& table, const std::string& content, const std::optional<std::string>& layout) {
  // With exceptions off, malformed content parses to a discarded value, neither array nor object,
  // so every field comes out null and nothing is thrown.
  Json stored = Json::parse(content, nullptr, false);
  if (stored.is_array() && layout) {
    const Json names = Json::parse(*layout, nullptr, false);
    Json named = Json::object();
    // Values pair with names by position, up to the shorter list. Layout ["a","b"] with content
    // [1,2] gives a=1 and b=2; if the table now has a and c, the answer is a=1, c=null, and b is
    // left out.
    for (size_t i = 0; names.is_array() && i < names.size() && i < stored.size(); ++i)
      if (names[i].is_string()) named[names[i].get<std::string>()] = stored[i];
    stored = std::move(named);
  }
  Json fields = Json::object();
  for (const RecordField& field : table.fields)
    fields[field.name] = stored.is_object() ? member_or_null(stored, field.name) : Json(nullptr);
  return fields;
}

Json get_record_history(const std::string& db_file, const Json& table_arg, const Json& uuid_arg, const Json& limit_arg) {
  const LocalSyncedTable& table = synced_table_named(table_arg);
  const std::string uuid = read_uuid(uuid_arg);
  const int64_t limit = read_bounded(limit_arg, "Limit", DEFAULT_HISTORY_VERSIONS, 1, MAX_HISTORY_VERSIONS);
  Connection conn = get_conn(db_file);

  Json current = nullptr;
  {
    Statement row = conn.prepare("SELECT deleted, updated_at, " + field_list(table) + " FROM " + table.name +
                                 " WHERE uuid=? LIMIT 1");
    row.bind(1, uuid);
    if (row.step())
      current = {{"fields", row_fields(row, 2, table)}, {"deleted", row.int64(0) != 0}, {"updated_at", row.json(1)}};
  }
  // Counts every kept version, so total can exceed the number listed when the limit cuts the list.
  Statement count = conn.prepare("SELECT COUNT(*) FROM record_versions WHERE uuid=? AND table_name=?");
  count.bind(1, uuid).bind(2, table.name);
  count.step();
  const int64_t total = count.int64(0);
  count.reset();

  // The LEFT JOIN keeps versions that have no layout; an inner join would drop them. Ids grow with
  // each change, so descending id is newest first.
  Statement rows = conn.prepare(
      "SELECT v.id, v.content, v.deleted, v.updated_at, v.replaced_at, v.reason, v.unpushed, l.fields "
      "FROM record_versions v LEFT JOIN record_version_layouts l ON l.id=v.layout "
      "WHERE v.uuid=? AND v.table_name=? ORDER BY v.id DESC LIMIT ?");
  rows.bind(1, uuid).bind(2, table.name).bind(3, limit);
  Json versions = Json::array();
  Json newer = current;  // the version that replaced the next one listed
  // Each version is compared with the one listed just before it. For versions 3, 2, 1 the pairs
  // are 3 with the current record, 2 with 3, and 1 with 2.
  while (rows.step()) {
    const std::string reason = rows.text(5);
    Json version = {{"version", rows.int64(0)},
                    {"fields", version_fields(table, rows.text(1), rows.opt_text(7))},
                    {"deleted", rows.int64(2) != 0},
                    {"updated_at", rows.json(3)},
                    {"replaced_at", rows.json(4)},
                    {"reason", reason},
                    {"reason_text", std::string(version_reason_words(reason))},
                    {"lost_edit", rows.int64(6) != 0 && reason == version_reason::SYNCED.code},
                    {"changes", Json::array()}};
    // What replaced it is the version listed before it (or the record as
    // it is now); a record hard-deleted by another program has neither.
    if (!newer.is_null()) version["changes"] = changes_between(table, version, newer);
    // Copied before the move below, which empties version.
    newer = {{"fields", version["fields"]}, {"deleted", version["deleted"]}};
    versions.push_back(std::move(version));
  }
  return Json{{"table", table.name}, {"uuid", uuid}, {"current", current}, {"total", total}, {"versions", versions}};
}

Json get_recently_deleted(const std::string& db_file, const Json& tables_arg, const Json& offset_arg,
                          const Json& limit_arg) {
  const int64_t offset = read_bounded(offset_arg, "Offset", 0, 0, INT64_MAX);
  const int64_t limit = read_bounded(limit_arg, "Limit", DEFAULT_DELETED_PAGE, 1, MAX_DELETED_PAGE);
  std::vector<const LocalSyncedTable*> tables;
  if (tables_arg.is_null()) {
    for (const LocalSyncedTable* table : local_synced_tables()) tables.push_back(table);
  } else if (tables_arg.is_array()) {
    // One unknown name fails the whole request. A name given twice only repeats an entry in the
    // SQL lists and does not repeat records.
    for (const Json& name : tables_arg) tables.push_back(&synced_table_named(name));
  } else {
    throw ValidationError("The tables are a list of table names.", "tables", "invalid");
  }
  // An empty list means no tables, unlike null, which means all. Returning here also avoids a CASE
  // without any WHEN, which SQL does not accept.
  if (tables.empty()) return Json{{"total", 0}, {"records", Json::array()}};

  // The last deletion of each record that no live row of the same uuid
  // followed: the record is deleted still (or gone from its table).
  std::string still_deleted = "CASE v.table_name";
  std::string names;
  for (const LocalSyncedTable* table : tables) {
    // SQL cannot take the table of a subquery from a column, so each table gets its own branch,
    // chosen by the version's table_name.
    still_deleted += std::string(" WHEN '") + table->name + "' THEN NOT EXISTS(SELECT 1 FROM " + table->name +
                     " t WHERE t.uuid=v.uuid AND t.deleted=0)";
    names += std::string(names.empty() ? "'" : ",'") + table->name + "'";
  }
  still_deleted += " ELSE 0 END";
  // The last condition keeps just the newest deletion of a record. If it was deleted at version 5,
  // restored, and deleted again at version 9, only 9 is listed. The count and the page share this
  // text, so both follow the same rule.
  const std::string where =
      " FROM record_versions v WHERE v.by_deletion=1 AND v.table_name IN (" + names + ") AND " + still_deleted +
      " AND NOT EXISTS(SELECT 1 FROM record_versions w WHERE w.uuid=v.uuid AND w.table_name=v.table_name "
      "AND w.by_deletion=1 AND w.id>v.id)";
  Connection conn = get_conn(db_file);
  Statement count = conn.prepare("SELECT COUNT(*)" + where);
  count.step();
  const int64_t total = count.int64(0);
  count.reset();
  // The layout is fetched by a subquery because the shared text already starts at FROM; it is null
  // for a version without one.
  Statement rows = conn.prepare(
      "SELECT v.id, v.table_name, v.uuid, v.content, v.replaced_at, v.reason, "
      "(SELECT fields FROM record_version_layouts l WHERE l.id=v.layout)" +
      where + " ORDER BY v.id DESC LIMIT ? OFFSET ?");
  rows.bind(1, limit).bind(2, offset);
  Json records = Json::array();
  while (rows.step()) {
    const LocalSyncedTable& table = synced_table_named(Json(rows.text(1)));
    const std::string reason = rows.text(5);
    records.push_back({{"version", rows.int64(0)},
                       {"table", table.name},
                       {"uuid", rows.text(2)},
                       {"fields", version_fields(table, rows.text(3), rows.opt_text(6))},
                       {"deleted_at", rows.json(4)},
                       {"reason", reason},
                       {"reason_text", std::string(version_reason_words(reason))}});
  }
  return Json{{"total", total}, {"records", records}};
}

Json restore_version(const std::string& db_file, const Json& version_arg) {
  const int64_t version_id = read_integer(version_arg, "Version");
  Connection conn = get_conn(db_file);
  // Copied out so that the reading statement is finished before the record is written.
  std::string table_name, uuid, content;
  std::optional<std::string> layout;
  bool deleted = false;
  {
    Statement version = conn.prepare(
        "SELECT v.table_name, v.uuid, v.content, v.deleted, l.fields FROM record_versions v "
        "LEFT JOIN record_version_layouts l ON l.id=v.layout WHERE v.id=?");
    version.bind(1, version_id);
    if (!version.step()) throw ValidationError("That version is no longer kept.", "version", "unknown_version");
    table_name = version.text(0);
    uuid = version.text(1);
    content = version.text(2);
    deleted = version.int64(3) != 0;
    layout = version.opt_text(4);
  }
  // Checks the stored name before it is joined into SQL below, and throws before any write if the
  // table is no longer a synced one.
  const LocalSyncedTable& table = synced_table_named(Json(table_name));
  const Json fields = version_fields(table, content, layout);

  std::optional<int64_t> row_id;
  {
    Statement row = conn.prepare("SELECT id FROM " + table_name + " WHERE uuid=? LIMIT 1");
    row.bind(1, uuid);
    if (row.step()) row_id = row.int64(0);
  }
  // The update trigger reads this reason, so the content being overwritten is itself kept as a
  // version marked "restored". An insert replaces nothing and fires no version trigger.
  with_version_reason(conn, version_reason::RESTORED, [&] {
    const std::string stamp = edit_stamp_of(conn, table_name, row_id.value_or(-1));
    // Both statements take the fields, then deleted, then updated_at, and differ only in the last
    // parameter, the row id or the uuid. With 4 fields that is 7 parameters, hence the field count
    // plus 3.
    Statement write = conn.prepare(
        row_id ? "UPDATE " + table_name + " SET " + field_list(table, "=?") + ",deleted=?,updated_at=? WHERE id=?"
               : "INSERT INTO " + table_name + "(" + field_list(table) + ",deleted,updated_at,uuid) VALUES(" +
                     placeholders(table.fields.size() + 3) + ")");
    int index = 1;
    for (const RecordField& field : table.fields) write.bind_json(index++, fields[field.name]);
    // After the loop index points just past the last field, at the deleted flag.
    write.bind(index, deleted ? 1 : 0).bind(index + 1, stamp);
    if (row_id)
      write.bind(index + 2, *row_id);
    else
      write.bind(index + 2, uuid);
    write.run();
  });
  // A record played from or booked into a wallet deleted since brings it back.
  restore_named_wallets(conn, [&](const std::function<void()>& work) {
    // The reason was cleared after the first write, so it is set again around the wallet changes.
    with_version_reason(conn, version_reason::RESTORED, work);
  });
  // Comes last, so the record and its wallets are committed together.
  conn.commit();
  return Json{{"table", table_name}, {"uuid", uuid}, {"deleted", deleted}};
}

// Meant to follow newest_version_id: if that gave 40 before a sync and the sync kept versions 41
// to 43, only those three are examined.
int64_t lost_edits_after(Connection& conn, int64_t after_version) {
  Statement count = conn.prepare(std::string("SELECT COUNT(*) FROM record_versions v WHERE v.id>? AND ") +
                                 LOST_EDIT_CONDITION);
  count.bind(1, after_version);
  count.step();
  return count.int64(0);
}

Json lost_edits_status(Connection& conn) {
  // A record edited or restored here since its loss has been seen to.
  // The conditions of the partial index idx_record_versions_lost, written
  // out as they are there, so that the index serves them.
  Statement lost = conn.prepare(
      std::string("SELECT v.table_name, v.uuid FROM record_versions v INDEXED BY idx_record_versions_lost "
                  "WHERE ") +
      LOST_EDIT_CONDITION + " AND v.replaced_at>=strftime('%Y-%m-%dT%H:%M:%fZ','now',?1) " +
      "AND NOT EXISTS(SELECT 1 FROM record_versions w WHERE w.uuid=v.uuid AND w.id>v.id AND w.reason<>'" +
      version_reason::SYNCED.code + "') ORDER BY v.id DESC");
  // Becomes a "-7 days" modifier. The cutoff compares as text with replaced_at, which works
  // because the triggers write that column in the same format.
  lost.bind(1, "-" + std::to_string(LOST_EDITS_SHOWN_DAYS) + " days");
  int64_t count = 0;
  Json records = Json::array();
  while (lost.step()) {
    // Counting goes on after the list is full: 25 lost edits give a count of 25 and 20 records.
    if (++count <= LOST_EDIT_RECORDS_LISTED) records.push_back({{"table", lost.text(0)}, {"uuid", lost.text(1)}});
  }
  if (count == 0) return Json::object();
  return Json{{"lost_edits", count}, {"lost_edits_message", lost_edits_message(count)}, {"lost_edit_records", records}};
}

std::string lost_edits_message(int64_t count) {
  if (count == 1) return "1 of your edits lost to a newer edit from another device — see its history";
  return std::to_string(count) + " of your edits lost to newer edits from another device — see their history";
}

}  // namespace varnio
