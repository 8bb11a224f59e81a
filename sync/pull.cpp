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
//
// Pages follow a key, not an offset: each asks for the records after the
// last (received_at, uuid) received. A record another device rewrites while
// the pull pages gets a new received_at and moves to the end of the order;
// with an offset every record after it would shift back by one and the next
// page would start past a record never sent. With the key, a record that
// moves can only come again later, never be skipped.
#include <algorithm>
#include <string>
#include <string_view>

#include "backend/service_requests.hpp"
#include "base/calendar.hpp"
#include "base/clock.hpp"
#include "store/settings.hpp"
#include "sync/apply_record.hpp"
#include "sync/pull_query.hpp"
#include "sync/sync.hpp"
#include "sync/timestamps.hpp"

namespace varnio {

namespace {

// How far past the server's clock (its Date header) a received_at may lie
// and still be taken as the watermark: a server stamps a row when its
// transaction starts, and its clock and its Date header may differ a little.
constexpr int64_t WATERMARK_SLACK_MS = 60000;

const char* const WRONG_SHAPE = "The server's answer is not a list of records.";

const HeaderList COUNT_ESTIMATE = {{"Prefer", "count=estimated"}};

// A received row's place in the pull's order, read from the row itself.
std::optional<PullKey> key_of(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  auto uuid = row.find("uuid"), received = row.find("received_at");
  if (uuid == row.end() || !uuid->is_string() || uuid->get_ref<const std::string&>().empty()) return std::nullopt;
  if (received == row.end() || !received->is_string() || ms_from_stamp(*received) == 0) return std::nullopt;
  return PullKey{received->get<std::string>(), uuid->get<std::string>()};
}

}  // namespace

Sync::PullResult Sync::pull(Connection& conn, CycleClaim& claim, std::string& token, const SyncedTable& table) {
  std::string watermark = read_setting(conn, table.received_at_key).value_or("");
  std::string since = "1970-01-01T00:00:00.000Z";
  if (!watermark.empty()) since = stamp_from_ms(std::max<int64_t>(0, ms_from_stamp(Json(watermark)) - PULL_LAG_MS));
  int64_t highest = ms_from_stamp(Json(watermark));
  int64_t newest_updated =
      table.pulled_at_key ? ms_from_stamp(Json(read_setting(conn, table.pulled_at_key).value_or(""))) : 0;

  ApplyStatements statements(conn, table);
  PullResult result;
  auto not_applied = [&](const std::string& uuid, const std::string& reason) {
    if (result.unreadable++ == 0)
      result.unreadable_message = "The server's record " + uuid + " was not taken: " + reason;
  };

  std::optional<PullKey> after;  // the last row received; none before the first page
  // A pull that stopped at its page limit goes on from its last key, with the
  // lower bound it started with. (Starting again from the watermark would
  // fetch every record received within the rewind once more: a first sync
  // whose records all reached the server within a minute would never end.)
  if (auto resume = read_setting(conn, table.resume_key)) {
    Json saved = Json::parse(*resume, nullptr, false);
    if (saved.is_object() && saved.value("since", Json()).is_string() && key_of(saved)) {
      since = saved["since"].get<std::string>();
      after = key_of(saved);
    }
  }
  // The server may cap a page below the limit asked ("Max rows"), so a short
  // page does not mean the end: only an empty page (or the page limit of one
  // cycle) ends the pull. A page over the answer cap is asked for again in
  // smaller pages, down to one row, and a row alone over the cap is skipped.
  int limit = PAGE;
  for (int pages = 1;; ++pages) {
    RestAnswer answer;
    try {
      // The first page asks for an estimate of how many records are still to
      // come, for the progress the page shows; the server answers it from its
      // statistics, without counting.
      answer = request("GET", pull_path(table, since, after, limit, pull_columns(table)), token, std::nullopt,
                       pages == 1 ? COUNT_ESTIMATE : HeaderList{}, page_value_bound(table, limit));
      if (pages == 1 && answer.total) {
        // Each table's estimate adds to the cycle's: the sessions' count is
        // not lost when the ledger's tables answer theirs.
        cycle_estimated_ += *answer.total;
        pull_expected_ = cycle_pulled_before_ + cycle_estimated_;
      }
    } catch (const OversizedAnswer&) {
      if (limit > 1) {
        limit = std::max(1, limit / 4);
        continue;
      }
      // One row alone is over the cap: its key is small, so learn it, step
      // past the row and say which it was. The rest of the pull goes on, and
      // the push after it, so a fix made on any device reaches the server.
      RestAnswer key = request("GET", pull_path(table, since, after, 1, "uuid,received_at"), token, std::nullopt, {},
                               page_value_bound(table, 1));
      std::optional<PullKey> skipped;
      if (key.body.is_array() && key.body.size() == 1) skipped = key_of(key.body[0]);
      // The key must move on, or a server that ignores the filter would
      // hold the pull here for ever.
      if (!skipped || (after && skipped->received_at == after->received_at && skipped->uuid == after->uuid))
        throw ServiceError(WRONG_SHAPE);
      ++result.seen;
      not_applied(skipped->uuid, "it is larger than the most this program reads in one answer.");
      if (int64_t received = ms_from_stamp(Json(skipped->received_at));
          received <= key.server_ms.value_or(system_now_ms()) + WATERMARK_SLACK_MS)
        highest = std::max(highest, received);  // not fetched again until it changes
      after = skipped;
      pull_progress_.fetch_add(1);
      if (pages >= max_pull_pages_) {
        result.more = true;
        break;
      }
      continue;
    }
    Json& page = answer.body;
    if (page.is_null()) page = Json::array();
    // A page holds at most the rows asked for, each an object with its key.
    if (!page.is_array() || page.size() > static_cast<size_t>(limit)) throw ServiceError(WRONG_SHAPE);
    if (page.empty()) break;
    std::vector<PullKey> keys;
    keys.reserve(page.size());
    for (const Json& record : page) {
      std::optional<PullKey> key = key_of(record);
      if (!key) throw ServiceError(WRONG_SHAPE);
      keys.push_back(std::move(*key));
    }
    // Received "later" than the server's own clock: a fault of the server's
    // clock. Taken as the watermark, it would hide every record received
    // afterwards, for good.
    const int64_t clock = answer.server_ms.value_or(system_now_ms());
    // This page's records in one short transaction, before the next request.
    claim.write([&] {
      for (size_t i = 0; i < page.size(); ++i) {
        const Json& record = page[i];
        ++result.seen;
        int64_t received = ms_from_stamp(Json(keys[i].received_at));
        if (received > clock + WATERMARK_SLACK_MS) {
          if (result.watermark_note.empty())
            result.watermark_note = "The server's record " + keys[i].uuid + " is marked as received at " +
                                    keys[i].received_at +
                                    ", later than the server's own clock; it is not used to tell which records "
                                    "were already pulled.";
        } else {
          highest = std::max(highest, received);
        }
        if (auto problem = table.row_problem(record)) {
          not_applied(keys[i].uuid, *problem);
          continue;
        }
        newest_updated = std::max(newest_updated, ms_from_stamp(record["updated_at"]));
        if (apply_record(statements, record, conflicts_)) result.written.insert(keys[i].uuid);
      }
    });
    after = keys.back();
    pull_progress_.fetch_add(static_cast<int64_t>(page.size()));
    limit = std::min(PAGE, limit * 4);  // back towards full pages once past a large record
    if (pages >= max_pull_pages_) {
      result.more = true;
      break;
    }
  }
  if (result.more)
    result.resume = Json{{"since", since}, {"received_at", after->received_at}, {"uuid", after->uuid}}.dump();
  if (highest != 0) result.watermark = stamp_from_ms(highest);
  if (newest_updated != 0) result.newest_updated = stamp_from_ms(newest_updated);
  return result;
}

}  // namespace varnio
