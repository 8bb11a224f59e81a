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
#include "store/schema.hpp"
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

// One table's pull within a cycle: where it starts, its pages, and what it
// has learned so far (the result, the newest received_at and updated_at
// seen, the key of the last record received).
class TablePull {
 public:
  TablePull(Sync& sync, Connection& conn, CycleClaim& claim, std::string& token, const SyncedTable& table)
      : sync_(sync), conn_(conn), claim_(claim), token_(token), table_(table), statements_(conn, table) {
    start_from_the_watermark();
  }

  Sync::PullResult run() {
    try {
      fetch_every_page();
    } catch (...) {
      // The indexes come back whatever stopped the pull (and with the next
      // start of the program when the pull could not even do that).
      try {
        build_deferred_indexes();
      } catch (const std::exception&) {
      }
      throw;
    }
    build_deferred_indexes();
    return finish();
  }

 private:
  // Pages until an empty one, or the page limit of one cycle. The server may
  // cap a page below the limit asked ("Max rows"), so a short page does not
  // mean the end. A page over the answer cap is asked for again in smaller
  // pages, down to one row, and a row alone over the cap is skipped.
  void fetch_every_page() {
    int limit = Sync::PAGE;
    for (int pages = 1;; ++pages) {
      std::optional<RestAnswer> answer = fetch(limit, pages == 1);
      if (!answer && limit > 1) {
        limit = std::max(1, limit / 4);
        continue;
      }
      if (!answer) {
        skip_the_row_alone();
      } else if (!take_page(*answer, limit)) {
        break;  // an empty page: the end
      } else {
        limit = std::min(Sync::PAGE, limit * 4);  // back towards full pages once past a large record
      }
      if (pages >= sync_.max_pull_pages_) {
        result_.more = true;
        break;
      }
    }
  }

  // A first pull into an empty table of sessions, when its first page
  // comes full, does not place every row of its many pages in the indexes
  // it only needs for reading: they are dropped with that page and built
  // once when the pull ends. Each page's commit then writes the table's new
  // rows and the uuid index, not pages all over every index.
  bool defers_indexes(const std::vector<PullKey>& keys) {
    if (deferred_indexes_ || after_ || table_.local != &SESSIONS_TABLE || keys.size() < static_cast<size_t>(Sync::PAGE))
      return false;
    Statement any = conn_.prepare("SELECT 1 FROM sessions LIMIT 1");
    return !any.step();
  }

  // Outside the cycle's claim: an index is right for whatever the log holds,
  // even one a wipe or another cycle came between.
  void build_deferred_indexes() {
    if (!deferred_indexes_) return;
    deferred_indexes_ = false;
    create_session_indexes(conn_);
  }

  // The records received after the watermark less the lag; or, when the
  // last pull stopped at its page limit, after the last key it received,
  // with the lower bound it started with. (Starting again from the watermark
  // would fetch every record received within the rewind once more: a first
  // sync whose records all reached the server within a minute would never end.)
  void start_from_the_watermark() {
    std::string watermark = read_setting(conn_, table_.received_at_key).value_or("");
    if (!watermark.empty())
      since_ = stamp_from_ms(std::max<int64_t>(0, ms_from_stamp(Json(watermark)) - Sync::PULL_LAG_MS));
    highest_ = ms_from_stamp(Json(watermark));
    if (table_.pulled_at_key)
      newest_updated_ = ms_from_stamp(Json(read_setting(conn_, table_.pulled_at_key).value_or("")));
    std::optional<std::string> resume = read_setting(conn_, table_.resume_key);
    if (!resume && sync_.pulled_through_) {
      auto reached = sync_.pulled_through_->find(table_.local_table);
      if (reached != sync_.pulled_through_->end()) resume = reached->second;
    }
    if (resume) {
      Json saved = Json::parse(*resume, nullptr, false);
      if (saved.is_object() && saved.value("since", Json()).is_string() && key_of(saved)) {
        since_ = saved["since"].get<std::string>();
        after_ = key_of(saved);
      }
    }
  }

  // The next page of at most `limit` records; nullopt when the answer is
  // over the cap. The first page asks for an estimate of how many records
  // are still to come, for the progress the page shows; the server answers
  // it from its statistics, without counting.
  std::optional<RestAnswer> fetch(int limit, bool first) {
    RestAnswer answer;
    try {
      answer = sync_.request("GET", pull_path(table_, since_, after_, limit, pull_columns(table_)), token_,
                             std::nullopt, first ? COUNT_ESTIMATE : HeaderList{}, page_value_bound(table_, limit));
    } catch (const OversizedAnswer&) {
      return std::nullopt;
    }
    if (first && answer.total) {
      // Each table's estimate adds to the cycle's: the sessions' count is
      // not lost when the ledger's tables answer theirs.
      sync_.cycle_estimated_ += *answer.total;
      sync_.pull_expected_ = sync_.cycle_pulled_before_ + sync_.cycle_estimated_;
    }
    return answer;
  }

  // One row alone is over the cap: its key is small, so learn it, step past
  // the row and say which it was. The rest of the pull goes on, and the push
  // after it, so a fix made on any device reaches the server.
  void skip_the_row_alone() {
    RestAnswer key = sync_.request("GET", pull_path(table_, since_, after_, 1, "uuid,received_at"), token_,
                                   std::nullopt, {}, page_value_bound(table_, 1));
    std::optional<PullKey> skipped;
    if (key.body.is_array() && key.body.size() == 1) skipped = key_of(key.body[0]);
    // The key must move on, or a server that ignores the filter would hold
    // the pull here for ever.
    if (!skipped || (after_ && skipped->received_at == after_->received_at && skipped->uuid == after_->uuid))
      throw ServiceError(WRONG_SHAPE);
    ++result_.seen;
    not_applied(skipped->uuid, "it is larger than the most this program reads in one answer.");
    if (int64_t received = ms_from_stamp(Json(skipped->received_at));
        received <= key.server_ms.value_or(system_now_ms()) + WATERMARK_SLACK_MS)
      highest_ = std::max(highest_, received);  // not fetched again until it changes
    after_ = skipped;
    sync_.pull_progress_.fetch_add(1);
  }

  // Applies a page of at most `limit` records in one short transaction,
  // before the next request; false when the page is empty.
  bool take_page(RestAnswer& answer, int limit) {
    Json& page = answer.body;
    if (page.is_null()) page = Json::array();
    std::vector<PullKey> keys = keys_of(page, limit);
    if (keys.empty()) return false;
    const int64_t clock = answer.server_ms.value_or(system_now_ms());
    const bool first_of_a_bulk = defers_indexes(keys);
    claim_.write([&] {
      if (first_of_a_bulk) drop_session_indexes_for_bulk(conn_);
      for (size_t i = 0; i < page.size(); ++i) take_record(page[i], keys[i], clock);
    });
    if (first_of_a_bulk) deferred_indexes_ = true;
    after_ = keys.back();
    sync_.pull_progress_.fetch_add(static_cast<int64_t>(page.size()));
    return true;
  }

  // A page holds at most the rows asked for, each an object with its key.
  static std::vector<PullKey> keys_of(const Json& page, int limit) {
    if (!page.is_array() || page.size() > static_cast<size_t>(limit)) throw ServiceError(WRONG_SHAPE);
    std::vector<PullKey> keys;
    keys.reserve(page.size());
    for (const Json& record : page) {
      std::optional<PullKey> key = key_of(record);
      if (!key) throw ServiceError(WRONG_SHAPE);
      keys.push_back(std::move(*key));
    }
    return keys;
  }

  // One received record, `clock` being the server's at its answer: counted,
  // taken into the watermark, and applied when it passes the reading rules.
  void take_record(const Json& record, const PullKey& key, int64_t clock) {
    ++result_.seen;
    int64_t received = ms_from_stamp(Json(key.received_at));
    // Received "later" than the server's own clock: a fault of the server's
    // clock. Taken as the watermark, it would hide every record received
    // afterwards, for good.
    if (received > clock + WATERMARK_SLACK_MS) {
      if (result_.watermark_note.empty())
        result_.watermark_note = "The server's record " + key.uuid + " is marked as received at " + key.received_at +
                                 ", later than the server's own clock; it is not used to tell which records "
                                 "were already pulled.";
    } else {
      highest_ = std::max(highest_, received);
    }
    if (auto problem = table_.row_problem(record)) {
      not_applied(key.uuid, *problem);
      return;
    }
    newest_updated_ = std::max(newest_updated_, ms_from_stamp(record["updated_at"]));
    if (apply_record(statements_, record, sync_.conflicts_)) result_.written.insert(key.uuid);
  }

  void not_applied(const std::string& uuid, const std::string& reason) {
    if (result_.unreadable++ == 0)
      result_.unreadable_message = "The server's record " + uuid + " was not taken: " + reason;
  }

  Sync::PullResult finish() {
    if (after_) {
      result_.reached = Json{{"since", since_}, {"received_at", after_->received_at}, {"uuid", after_->uuid}}.dump();
      if (result_.more) result_.resume = result_.reached;
    }
    if (highest_ != 0) result_.watermark = stamp_from_ms(highest_);
    if (newest_updated_ != 0) result_.newest_updated = stamp_from_ms(newest_updated_);
    return std::move(result_);
  }

  Sync& sync_;
  Connection& conn_;
  CycleClaim& claim_;
  std::string& token_;
  const SyncedTable& table_;
  ApplyStatements statements_;
  Sync::PullResult result_;
  std::string since_ = "1970-01-01T00:00:00.000Z";
  std::optional<PullKey> after_;  // the last row received; none before the first page
  int64_t highest_ = 0;           // the newest received_at seen: the next watermark
  int64_t newest_updated_ = 0;    // the newest updated_at pulled, for older versions
  bool deferred_indexes_ = false;  // dropped for a first pull; built when it ends
};

}  // namespace

Sync::PullResult Sync::pull(Connection& conn, CycleClaim& claim, std::string& token, const SyncedTable& table) {
  return TablePull(*this, conn, claim, token, table).run();
}

}  // namespace varnio
