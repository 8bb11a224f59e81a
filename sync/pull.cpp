// The pull: every server record received since the watermark (minus the
// lag), page by page, each applied by last-write-wins.
//
// Each page is applied in its own short transaction once it has arrived, so
// no transaction is open while the next page travels. A page applied before
// the cycle fails stays applied: a newer server version is right whatever
// happens later, and the next cycle, which starts again from the old
// watermark, finds it already there and applies nothing.
//
// Which records a device has seen is tracked by when the server received
// them (received_at, the server's clock), never by updated_at: that is the
// editing device's stamp, which may be hours old when an offline edit finally
// arrives. Last-write-wins still compares updated_at.
#include <algorithm>
#include <string>
#include <string_view>

#include "backend/service_requests.hpp"
#include "base/clock.hpp"
#include "store/schema.hpp"
#include "store/settings.hpp"
#include "sync/sync.hpp"
#include "sync/timestamps.hpp"

namespace varnio {

namespace {

// The columns that the local table declares NOT NULL, among SYNC_COLUMNS.
bool required_column(std::string_view name) {
  for (const RecordField& field : RECORD_FIELDS)
    if (field.name == name) return field.required;
  return false;
}

bool given_uuid(const Json& value) { return value.is_string() && !value.get_ref<const std::string&>().empty(); }

// True when the local table can hold the record's values: no null where a
// column is NOT NULL, no list or object anywhere. A record that fails this
// is skipped instead of failing this and every later cycle.
bool storable(const Json& record) {
  for (const char* column : SYNC_COLUMNS) {
    auto it = record.find(column);
    bool missing = it == record.end() || it->is_null();
    if (missing && required_column(column)) return false;
    if (!missing && (it->is_array() || it->is_object())) return false;
  }
  return true;
}

std::string select_list() {
  std::string list = "uuid,updated_at,received_at,deleted";
  for (const char* column : SYNC_COLUMNS) list += std::string(",") + column;
  return list;
}

// "type=?,buy_in=?,..." and "type,buy_in,..." from SYNC_COLUMNS.
std::string column_list(const char* suffix) {
  std::string list;
  for (const char* column : SYNC_COLUMNS) list += (list.empty() ? "" : ",") + std::string(column) + suffix;
  return list;
}

// "?,?,...", `count` of them.
std::string placeholders(size_t count) {
  std::string list;
  for (size_t i = 0; i < count; ++i) list += i ? ",?" : "?";
  return list;
}

// The three statements of an apply, prepared once per pull.
struct ApplyStatements {
  Statement find;
  Statement insert;
  Statement update;

  explicit ApplyStatements(Connection& conn)
      : find(conn.prepare("SELECT updated_at, synced_at FROM sessions WHERE uuid=? LIMIT 1")),
        insert(conn.prepare("INSERT INTO sessions(" + column_list("") + ",uuid,updated_at,deleted,synced_at) VALUES(" +
                            placeholders(SYNC_COLUMNS.size() + 4) + ")")),
        update(conn.prepare("UPDATE sessions SET " + column_list("=?") +
                            ",updated_at=?,deleted=?,synced_at=? WHERE uuid=?")) {}
};

// Applies `record`; counts a conflict into `conflicts`. True when written.
bool apply_record(ApplyStatements& s, const Json& record, int64_t& conflicts) {
  auto member = [&](const char* name) -> Json {
    auto it = record.find(name);
    return it == record.end() ? Json(nullptr) : *it;
  };
  Json uuid = member("uuid");
  if (!given_uuid(uuid)) return false;
  if (!storable(record)) return false;

  int64_t remote = ms_from_stamp(member("updated_at"));
  std::string stamp = remote != 0 ? stamp_from_ms(remote) : now_iso();
  Json deleted_member = member("deleted");
  int64_t deleted = deleted_member.is_boolean() && deleted_member.get<bool>() ? 1 : 0;

  s.find.reset();
  s.find.bind(1, uuid.get_ref<const std::string&>());
  bool exists = s.find.step();
  std::optional<std::string> local_updated, local_synced;
  if (exists) {
    local_updated = s.find.opt_text(0);
    local_synced = s.find.opt_text(1);
  }
  // Released at once, on every path: a read left open keeps its lock on the
  // file past the page's commit and into the next request, and a save from
  // the page could not commit until it ended.
  s.find.reset();
  Statement* write = &s.insert;
  if (exists) {
    if (remote <= ms_from_stamp(local_updated ? Json(*local_updated) : Json(nullptr))) return false;
    if (local_synced.value_or("") != local_updated.value_or("")) ++conflicts;  // a dirty record loses
    write = &s.update;
  }

  Statement& w = *write;
  w.reset();
  int index = 1;
  for (const char* column : SYNC_COLUMNS) w.bind_json(index++, member(column));
  const std::string& id = uuid.get_ref<const std::string&>();
  if (exists) {  // ... updated_at=?, deleted=?, synced_at=? WHERE uuid=?
    w.bind(index, stamp).bind(index + 1, deleted).bind(index + 2, stamp).bind(index + 3, id);
  } else {  // ... uuid, updated_at, deleted, synced_at
    w.bind(index, id).bind(index + 1, stamp).bind(index + 2, deleted).bind(index + 3, stamp);
  }
  w.run();
  return true;
}

}  // namespace

bool Sync::_apply(Connection& conn, const Json& record) {
  ApplyStatements statements(conn);
  return apply_record(statements, record, _conflicts);
}

Sync::PullResult Sync::_pull(Connection& conn, CycleClaim& claim, std::string& token) {
  std::string watermark = read_setting(conn, setting_key::SYNC_RECEIVED_AT).value_or("");
  std::string since = "1970-01-01T00:00:00.000Z";
  if (!watermark.empty()) since = stamp_from_ms(std::max<int64_t>(0, ms_from_stamp(Json(watermark)) - PULL_LAG_MS));
  int64_t highest = ms_from_stamp(Json(watermark));
  int64_t newest_updated = ms_from_stamp(Json(read_setting(conn, setting_key::SYNC_PULLED_AT).value_or("")));

  // Ordered by uuid after the time stamp: records of one transaction share
  // received_at, and offset paging over a non-unique order could skip some of
  // them and repeat others between pages.
  const std::string prefix = "/sessions?select=" + select_list() + "&received_at=gt." + since +
                             "&order=received_at.asc,uuid.asc&limit=" + std::to_string(PAGE) + "&offset=";
  ApplyStatements statements(conn);
  PullResult result;
  // The server may cap a page below PAGE ("Max rows"), so a short page does
  // not mean the end: the offset moves by the records received, and only an
  // empty page (or the page limit of one cycle) ends the pull.
  for (int64_t offset = 0, pages = 1;; ++pages) {
    Json page = _request("GET", prefix + std::to_string(offset), token);
    if (page.is_null()) page = Json::array();
    if (!page.is_array()) throw ServiceError("Offline or unreachable: the answer is not a list of records");
    if (page.empty()) break;
    // This page's records in one short transaction, before the next request.
    claim.write([&] {
      for (const Json& record : page) {
        ++result.seen;
        if (!record.is_object()) continue;
        auto stamp = [&](const char* name) {
          return ms_from_stamp(record.contains(name) ? record[name] : Json(nullptr));
        };
        highest = std::max(highest, stamp("received_at"));
        newest_updated = std::max(newest_updated, stamp("updated_at"));
        if (apply_record(statements, record, _conflicts)) result.written.insert(record["uuid"].get<std::string>());
      }
    });
    offset += static_cast<int64_t>(page.size());
    if (pages >= _max_pull_pages) break;
  }
  if (highest != 0) result.watermark = stamp_from_ms(highest);
  if (newest_updated != 0) result.newest_updated = stamp_from_ms(newest_updated);
  return result;
}

}  // namespace varnio
