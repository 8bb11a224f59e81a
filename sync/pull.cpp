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
#include "sync/apply_record.hpp"
#include "sync/sync.hpp"
#include "sync/timestamps.hpp"

namespace varnio {

namespace {

std::string select_list() {
  std::string list = "uuid,updated_at,received_at,deleted";
  for (const char* column : SYNC_COLUMNS) list += std::string(",") + column;
  return list;
}

}  // namespace

Sync::PullResult Sync::pull(Connection& conn, CycleClaim& claim, std::string& token) {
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
    Json page = request("GET", prefix + std::to_string(offset), token);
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
        if (apply_record(statements, record, conflicts_)) result.written.insert(record["uuid"].get<std::string>());
      }
    });
    offset += static_cast<int64_t>(page.size());
    if (pages >= max_pull_pages_) break;
  }
  if (highest != 0) result.watermark = stamp_from_ms(highest);
  if (newest_updated != 0) result.newest_updated = stamp_from_ms(newest_updated);
  return result;
}

}  // namespace varnio
