// The push: every dirty record, oldest change first, in batches; marked
// synced only once every batch has been accepted.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "backend/service_requests.hpp"
#include "store/schema.hpp"
#include "sync/sync.hpp"

namespace varnio {

namespace {
const HeaderList PUSH_HEADERS = {{"Prefer", "resolution=merge-duplicates,return=minimal"}};
}

int64_t Sync::_push(Connection& conn, const std::string& token, const std::string& user_id) {
  std::string columns;
  for (const char* column : SYNC_COLUMNS) columns += std::string(column) + ",";
  Statement dirty = conn.prepare("SELECT " + columns + "uuid,updated_at,deleted FROM sessions WHERE " + DIRTY +
                                 " ORDER BY updated_at");

  const int fields = static_cast<int>(SYNC_COLUMNS.size());
  Json records = Json::array();
  // What marks each record afterwards: its uuid and the updated_at sent.
  std::vector<std::pair<Json, Json>> sent;
  while (dirty.step()) {
    Json record = object_with_room(fields + 4);
    for (int i = 0; i < fields; ++i) record[SYNC_COLUMNS[i]] = dirty.json(i);
    record["uuid"] = dirty.json(fields);
    record["user_id"] = user_id;
    record["updated_at"] = dirty.json(fields + 1);
    record["deleted"] = dirty.int64(fields + 2) != 0;
    sent.emplace_back(record["uuid"], record["updated_at"]);
    records.push_back(std::move(record));
  }
  dirty.reset();
  if (records.empty()) return 0;

  for (size_t start = 0; start < records.size(); start += BATCH) {
    size_t end = std::min(records.size(), start + BATCH);
    Json batch(records.begin() + static_cast<std::ptrdiff_t>(start), records.begin() + static_cast<std::ptrdiff_t>(end));
    _rest(auth_->config(), "POST", "/sessions?on_conflict=uuid", token, batch, PUSH_HEADERS);
  }

  // Every batch is on the server: mark each record with the stamp that went
  // out, so a record edited meanwhile keeps its newer stamp and stays dirty.
  Statement mark = conn.prepare("UPDATE sessions SET synced_at=? WHERE uuid=?");
  for (const auto& [uuid, updated_at] : sent) {
    mark.reset();
    mark.bind_json(1, updated_at).bind_json(2, uuid).run();
  }
  return static_cast<int64_t>(records.size());
}

}  // namespace varnio
