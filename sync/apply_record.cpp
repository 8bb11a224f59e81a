#include "sync/apply_record.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "sync/tie_rule.hpp"
#include "sync/timestamps.hpp"

namespace varnio {

namespace {

bool given_uuid(const Json& value) { return value.is_string() && !value.get_ref<const std::string&>().empty(); }

// True when the local table can hold the record's values: no null where a
// column is NOT NULL, no list or object anywhere. A record that fails this
// is skipped instead of failing this and every later cycle.
bool storable(const SyncedTable& table, const Json& record) {
  for (const std::string& column : table.columns) {
    auto it = record.find(column);
    bool missing = it == record.end() || it->is_null();
    if (missing && table.is_required(column)) return false;
    if (!missing && (it->is_array() || it->is_object())) return false;
  }
  return true;
}

// "type=?,buy_in=?,..." and "type,buy_in,..." from the table's columns.
std::string column_list(const SyncedTable& table, const char* suffix) {
  std::string list;
  for (const std::string& column : table.columns) list += (list.empty() ? "" : ",") + column + suffix;
  return list;
}

// "?,?,...", `count` of them.
std::string placeholders(size_t count) {
  std::string list;
  for (size_t i = 0; i < count; ++i) list += i ? ",?" : "?";
  return list;
}

}  // namespace

ApplyStatements::ApplyStatements(Connection& conn, const SyncedTable& table)
      : table(table),
        find(conn.prepare("SELECT updated_at, synced_at, deleted, " + column_list(table, "") + " FROM " +
                          table.local_table + " WHERE uuid=? LIMIT 1")),
        insert(conn.prepare("INSERT INTO " + table.local_table + "(" + column_list(table, "") +
                            ",uuid,updated_at,deleted,synced_at) VALUES(" + placeholders(table.columns.size() + 4) +
                            ")")),
        update(conn.prepare("UPDATE " + table.local_table + " SET " + column_list(table, "=?") +
                            ",updated_at=?,deleted=?,synced_at=? WHERE uuid=?")) {}

bool apply_record(ApplyStatements& s, const Json& record, int64_t& conflicts) {
  // The record's members are read where they are, never copied.
  static const Json absent = nullptr;
  auto member = [&](const std::string& name) -> const Json& {
    auto it = record.find(name);
    return it == record.end() ? absent : *it;
  };
  const Json& uuid = member("uuid");
  if (!given_uuid(uuid)) return false;
  if (!storable(s.table, record)) return false;

  int64_t remote = ms_from_stamp(member("updated_at"));
  std::string stamp = remote != 0 ? stamp_from_ms(remote) : now_iso();
  const Json& deleted_member = member("deleted");
  int64_t deleted = deleted_member.is_boolean() && deleted_member.get<bool>() ? 1 : 0;

  s.find.reset();
  s.find.bind(1, uuid.get_ref<const std::string&>());
  bool exists = s.find.step();
  std::optional<std::string> local_updated, local_synced;
  bool local_wins = false;
  if (exists) {
    local_updated = s.find.opt_text(0);
    local_synced = s.find.opt_text(1);
    int64_t mine = ms_from_stamp(local_updated ? Json(*local_updated) : Json(nullptr));
    local_wins = remote < mine;
    if (remote == mine) {
      // Equal stamps: the order every side applies decides, so that this
      // device, the server and every other device keep the same version.
      Json local = Json::object();
      local["deleted"] = s.find.json(2);
      int col = 3;
      for (const std::string& column : s.table.columns) local[column] = s.find.json(col++);
      local_wins = tie_order(record, local, s.table) <= 0;
    }
  }
  // Released at once, on every path: a read left open keeps its lock on the
  // file past the page's commit and into the next request, and a save from
  // the page could not commit until it ended.
  s.find.reset();
  Statement* write = &s.insert;
  if (exists) {
    if (local_wins) return false;
    if (local_synced.value_or("") != local_updated.value_or("")) ++conflicts;  // a dirty record loses
    write = &s.update;
  }

  Statement& w = *write;
  w.reset();
  int index = 1;
  for (const std::string& column : s.table.columns) w.bind_json(index++, member(column));
  const std::string& id = uuid.get_ref<const std::string&>();
  if (exists) {  // ... updated_at=?, deleted=?, synced_at=? WHERE uuid=?
    w.bind(index, stamp).bind(index + 1, deleted).bind(index + 2, stamp).bind(index + 3, id);
  } else {  // ... uuid, updated_at, deleted, synced_at
    w.bind(index, id).bind(index + 1, stamp).bind(index + 2, deleted).bind(index + 3, stamp);
  }
  w.run();
  return true;
}

}  // namespace varnio
