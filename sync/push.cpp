// The push: every dirty record, oldest change first, in batches. Which
// records go, and in which order, is read first, outside any transaction;
// each batch's records are read just before it is sent, so that a long first
// push holds one batch in memory, not the whole log. The batches the server accepted
// are then marked synced in short transactions between requests (about once
// a second, and always before the cycle ends or fails). A batch that fails
// leaves its records pending, and the batches accepted before it are marked.
//
// The server names the records it wrote (return=representation with
// select=uuid). A record it left out was skipped by its guard: it holds a
// version that wins over the one sent (a newer stamp, or the same stamp and
// the tie order). That version is read back and applied here as a pull
// would apply it, so the record is never marked synced with content the
// server does not hold.
//
// A batch the server refuses because of its records is split in halves until
// the refused records stand alone, so a few bad records cost a few requests
// and hold back none of the others. A refused record is remembered with the
// stamp refused (the sync_refusals table) and left out of later pushes until
// it changes.
//
// Before a record goes, two things the server would refuse for ever are put
// right on the device, in a short transaction of their own: a stamp further
// ahead of the server's clock than it takes (made by a clock far ahead) is
// stamped again by the server's clock, still after the version the server
// last held; and a deleted record whose fields the server would refuse takes
// its tombstone form (sync/tombstone_form.hpp), so that a deletion always
// reaches the server.
#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/service_requests.hpp"
#include "base/calendar.hpp"
#include "base/clock.hpp"
#include "base/utf8.hpp"
#include "store/edit_stamp.hpp"
#include "store/schema.hpp"
#include "sync/apply_record.hpp"
#include "sync/pull_query.hpp"
#include "sync/sync.hpp"
#include "sync/tie_rule.hpp"
#include "sync/timestamps.hpp"
#include "sync/tombstone_form.hpp"

namespace varnio {

namespace {

const HeaderList PUSH_HEADERS = {{"Prefer", "return=representation,resolution=merge-duplicates"}};

// Accepted batches are marked together at most this often: each commit costs
// a flush to disk, and one per batch would make a long first push several
// times slower. Marking late is safe: a record the server accepted that the
// program had no time to mark goes again with the next cycle, and the server
// keeps its stored row for a stamp equal to its own.
constexpr std::chrono::milliseconds MARK_EVERY{1000};

// The server refuses a stamp further ahead of its clock than this.
constexpr int64_t STAMP_AHEAD_LIMIT_MS = 24 * 3600 * 1000;
// A stamp within this much of that limit is stamped again too: the server's
// clock is known to a second or so, and its transaction starts a little
// after the answer that told it.
constexpr int64_t RESTAMP_MARGIN_MS = 60 * 1000;
// A refusal of a record stamped within this much of that limit is not
// remembered: the clocks may differ by a little, and the reason may pass.
constexpr int64_t NEAR_THE_LIMIT_MS = 3600 * 1000;

// Server records read back per request after a push.
constexpr size_t READ_BACK = 100;

// A refusal of the data in a row: a data exception (22xxx, e.g. 22P02
// invalid text for a type), an integrity constraint (23xxx, e.g. 23514 a
// check) or row security (42501). A server or network fault, a refused token
// (401) and a missing schema are not: they fail the cycle.
bool refuses_a_row(const ServiceError& error) {
  int status = error.status().value_or(0);
  if (status < 400 || status >= 500 || status == 401) return false;
  const std::string& code = error.code();
  return code.rfind("22", 0) == 0 || code.rfind("23", 0) == 0 || code == "42501";
}

// What marks a record once its batch has gone: its uuid and the updated_at sent.
struct SentKey {
  Json uuid;
  Json updated_at;
};

// One batch: the records as they go, and the key of each.
struct Batch {
  Json records = Json::array();
  std::vector<SentKey> sent;
};

// The position in [start, end) of the record a refusal names, when its
// details are PostgreSQL's "Failing row contains (<uuid>, ...)" and the uuid
// is one of the batch's.
std::optional<size_t> failing_record(const ServiceError& refusal, const Batch& batch, size_t start, size_t end) {
  constexpr std::string_view prefix = "Failing row contains (";
  const std::string& details = refusal.details();
  if (details.rfind(prefix, 0) != 0) return std::nullopt;
  size_t comma = details.find(", ", prefix.size());
  if (comma == std::string::npos) return std::nullopt;
  std::string uuid = details.substr(prefix.size(), comma - prefix.size());
  for (size_t i = start; i < end; ++i)
    if (batch.sent[i].uuid.is_string() && batch.sent[i].uuid.get_ref<const std::string&>() == uuid) return i;
  return std::nullopt;
}

std::string push_path(const SyncedTable& table) { return "/" + table.server_table + "?on_conflict=uuid&select=uuid"; }

// The records of `table` waiting here because the server refused the
// version they hold, and the server's word on the latest refusal. (The
// refusals of all tables share one list: uuids do not repeat across tables.)
std::pair<int64_t, std::string> waiting_refusals(Connection& conn, const SyncedTable& table) {
  Statement waiting = conn.prepare("SELECT COUNT(*), MAX(r.rowid) FROM sync_refusals r JOIN " + table.local_table +
                                   " s ON s.uuid=r.uuid AND s.updated_at IS "
                                   "r.updated_at WHERE COALESCE(s.synced_at,'') <> COALESCE(s.updated_at,'')");
  waiting.step();
  int64_t count = waiting.int64(0);
  std::optional<int64_t> latest;
  if (!waiting.is_null(1)) latest = waiting.int64(1);
  waiting.reset();
  std::string message;
  if (latest) {
    Statement text = conn.prepare("SELECT message FROM sync_refusals WHERE rowid=?");
    text.bind(1, *latest);
    if (text.step()) message = text.opt_text(0).value_or("");
  }
  return {count, message};
}

// The dirty records of `table` in push order, by row id (8 bytes each). A
// record waiting after a refusal of the version it holds stays out, except
// a deleted one: it is read, and goes when its tombstone form helps (a
// deletion refused for its fields before the tombstone form existed).
struct PushOrder {
  std::vector<int64_t> ids;
  std::vector<bool> waiting;  // by position in `ids`: a deletion the server refused as it is
};

PushOrder push_order(Connection& conn, const SyncedTable& table) {
  const std::string& local = table.local_table;
  const std::string refused = "EXISTS (SELECT 1 FROM sync_refusals r WHERE r.uuid=" + local +
                              ".uuid AND r.updated_at IS " + local + ".updated_at)";
  Statement dirty = conn.prepare("SELECT rowid, " + refused + " FROM " + local + " WHERE " + DIRTY + " AND (deleted=1 OR NOT " +
                                 refused + ") ORDER BY updated_at");
  PushOrder order;
  while (dirty.step()) {
    order.ids.push_back(dirty.int64(0));
    order.waiting.push_back(dirty.int64(1) != 0);
  }
  return order;
}

// Reads the records of one push, a batch at a time, each as it is now and
// in the form it goes in (see the top of this file).
class OutgoingRecords {
 public:
  OutgoingRecords(Connection& conn, CycleClaim& claim, const SyncedTable& table, const std::string& user_id,
                  int64_t server_now)
      : conn_(conn),
        claim_(claim),
        table_(table),
        user_id_(user_id),
        server_now_(server_now),
        order_(push_order(conn, table)),
        read_(conn.prepare("SELECT " + column_list() + "uuid,updated_at,deleted,synced_at FROM " + table.local_table +
                           " WHERE rowid=?")) {}

  // Up to BATCH records; empty once every record went. A record deleted
  // from the log since the order was read is left out, and so is one whose
  // stamp cannot be made one the server takes (counted in `result`).
  Batch next(Sync::PushResult& result) {
    Batch batch;
    while (batch.records.size() < static_cast<size_t>(Sync::BATCH) && next_ < order_.ids.size()) {
      const int64_t id = order_.ids[next_];
      const bool waiting = order_.waiting[next_++];
      std::optional<StoredRecord> stored = read(id);
      if (!stored || !ready_to_go(*stored, id, waiting, result)) continue;
      batch.sent.push_back({stored->record["uuid"], stored->record["updated_at"]});
      batch.records.push_back(std::move(stored->record));
    }
    return batch;
  }

 private:
  // A record as it goes, and the stamp of the version the server last held
  // of it (its synced_at; 0 for none).
  struct StoredRecord {
    Json record;
    int64_t server_held_ms;
  };

  std::string column_list() const {
    std::string columns;
    for (const std::string& column : table_.columns) columns += column + ",";
    return columns;
  }

  // The record of row `id` as the server takes it; nullopt when the row is gone.
  std::optional<StoredRecord> read(int64_t id) {
    const int fields = static_cast<int>(table_.columns.size());
    read_.reset();
    read_.bind(1, id);
    if (!read_.step()) return std::nullopt;
    Json record = object_with_room(fields + 4);
    for (int i = 0; i < fields; ++i) record[table_.columns[i]] = read_.json(i);
    record["uuid"] = read_.json(fields);
    record["user_id"] = user_id_;
    record["updated_at"] = read_.json(fields + 1);
    record["deleted"] = read_.int64(fields + 2) != 0;
    const int64_t server_held = ms_from_stamp(read_.json(fields + 3));
    read_.reset();  // no read lock is held while the batch travels
    return StoredRecord{std::move(record), server_held};
  }

  // Puts right what the server would refuse for ever; false when the record
  // cannot go in this push (it changed meanwhile, no stamp the server takes
  // comes after the version it last held, or it is `waiting` after a refusal
  // and nothing was put right).
  bool ready_to_go(StoredRecord& stored, int64_t id, bool waiting, Sync::PushResult& result) {
    Json& record = stored.record;
    const Json stamp = record["updated_at"];
    bool changed = false;
    const int64_t latest_taken = server_now_ + STAMP_AHEAD_LIMIT_MS - RESTAMP_MARGIN_MS;
    if (ms_from_stamp(stamp) > latest_taken) {
      // Stamped by a clock far ahead: the server's clock now, but never
      // before the version the server last held, which the record changed.
      const int64_t again = std::max(server_now_, stored.server_held_ms + 1);
      if (again > latest_taken) {
        if (waiting) return false;  // counted with the refusals that wait
        ++result.refused;
        result.refused_message = "A record is stamped " + stamp_from_ms(ms_from_stamp(stamp)) +
                                 ", more than 24 hours ahead of the server's clock, after a version the server "
                                 "holds; it goes once the server's clock has caught up.";
        return false;
      }
      record["updated_at"] = stamp_from_ms(again);
      changed = true;
    }
    if (std::optional<Json> tombstone = tombstone_form(record, table_)) {
      record = std::move(*tombstone);
      changed = true;
    }
    if (!changed) return !waiting;
    return rewrite(record, id, stamp);
  }

  // Writes `record` over row `id` while it still holds `stamp`, so that the
  // device holds what it sends; false when the row changed meanwhile.
  bool rewrite(const Json& record, int64_t id, const Json& stamp) {
    std::string assignments;
    for (const std::string& column : table_.columns) assignments += column + "=?,";
    const int fields = static_cast<int>(table_.columns.size());
    bool written = false;
    claim_.write([&] {
      Statement update = conn_.prepare("UPDATE " + table_.local_table + " SET " + assignments +
                                       "updated_at=? WHERE rowid=? AND updated_at IS ?");
      for (int i = 0; i < fields; ++i) update.bind_json(i + 1, record[table_.columns[i]]);
      update.bind_json(fields + 1, record["updated_at"]).bind(fields + 2, id).bind_json(fields + 3, stamp).run();
      written = conn_.changes() > 0;
    });
    return written;
  }

  Connection& conn_;
  CycleClaim& claim_;
  const SyncedTable& table_;
  const std::string& user_id_;
  const int64_t server_now_;
  const PushOrder order_;
  size_t next_ = 0;
  Statement read_;
};

// What the push learned so far and has not written yet: the records the
// server accepted (to be marked synced) and those it refused (to be
// remembered), by uuid and the stamp sent. Written together, at most about
// once a second (see MARK_EVERY).
class PushMarks {
 public:
  PushMarks(Connection& conn, const SyncedTable& table, int64_t server_now)
      : server_now_(server_now),
        // Only while the stamp sent is still the record's: a record edited
        // while its batch travelled stays pending and goes with the next cycle.
        mark_(conn.prepare("UPDATE " + table.local_table + " SET synced_at=?1 WHERE uuid=?2 AND updated_at IS ?1")),
        forget_(conn.prepare("DELETE FROM sync_refusals WHERE uuid=?")),
        remember_(conn.prepare("INSERT OR REPLACE INTO sync_refusals(uuid, updated_at, message) VALUES(?, ?, ?)")) {
    Statement some = conn.prepare("SELECT 1 FROM sync_refusals LIMIT 1");
    any_refusals_ = some.step();
  }

  void accepted(const SentKey& key) { accepted_.push_back(key); }
  void refused(const SentKey& key, const std::string& message) { refused_.emplace_back(key, message); }
  bool due() const { return std::chrono::steady_clock::now() - last_written_ >= MARK_EVERY; }

  // Marks the accepted records and remembers the refused ones, in one short
  // transaction. A refusal of a stamp near the server's limit is not
  // remembered: it is counted in `result` and goes again next cycle.
  void write(CycleClaim& claim, Sync::PushResult& result) {
    if (accepted_.empty() && refused_.empty()) return;
    claim.write([&] {
      for (const SentKey& key : accepted_) {
        mark_.reset();
        mark_.bind_json(1, key.updated_at).bind_json(2, key.uuid).run();
        if (!any_refusals_) continue;  // most logs have none: no delete per accepted record then
        forget_.reset();
        forget_.bind_json(1, key.uuid).run();
      }
      for (const auto& [key, message] : refused_) {
        if (ms_from_stamp(key.updated_at) > server_now_ + STAMP_AHEAD_LIMIT_MS - NEAR_THE_LIMIT_MS) {
          ++result.refused;
          continue;
        }
        remember_.reset();
        remember_.bind_json(1, key.uuid).bind_json(2, key.updated_at).bind(3, bounded_text(message)).run();
      }
    });
    accepted_.clear();
    refused_.clear();
    last_written_ = std::chrono::steady_clock::now();
  }

 private:
  const int64_t server_now_;
  Statement mark_, forget_, remember_;
  bool any_refusals_ = false;
  std::vector<SentKey> accepted_;
  std::vector<std::pair<SentKey, std::string>> refused_;
  std::chrono::steady_clock::time_point last_written_ = std::chrono::steady_clock::now();
};

// Sends batches of one table and sorts what comes back: accepted records
// to `marks`, refused ones (each alone by then) to `marks` with the
// refusal, and those the server's guard left out to kept().
class BatchSender {
 public:
  BatchSender(Sync& sync, std::string& token, const SyncedTable& table, PushMarks& marks, Sync::PushResult& result)
      : sync_(sync), token_(token), path_(push_path(table)), marks_(marks), result_(result) {}

  // Sends records [start, end) of `batch`.
  void send(const Batch& batch, size_t start, size_t end) {
    RestAnswer answer;
    try {
      // The part sent is a temporary: gone before any of it is sent again.
      answer = sync_.request("POST", path_, token_,
                             Json(batch.records.begin() + static_cast<std::ptrdiff_t>(start),
                                  batch.records.begin() + static_cast<std::ptrdiff_t>(end)),
                             PUSH_HEADERS, 1 + 2 * (end - start));
    } catch (const ServiceError& refusal) {
      if (!refuses_a_row(refusal)) throw;
      send_around(batch, start, end, refusal);
      return;
    }
    take_written(answer.body, batch, start, end);
  }

  // The records the server's guard left out, whole, as they were sent.
  const Json& kept() const { return kept_; }

 private:
  // After a refusal of rows of [start, end): a record alone is refused; a
  // check that names its failing row sets that one aside and the rest goes;
  // else each half goes on its own.
  void send_around(const Batch& batch, size_t start, size_t end, const ServiceError& refusal) {
    std::optional<size_t> failing = end - start == 1 ? start : failing_record(refusal, batch, start, end);
    if (failing) {
      result_.refused_message = refusal.what();
      marks_.refused(batch.sent[*failing], refusal.what());
      if (*failing > start) send(batch, start, *failing);
      if (*failing + 1 < end) send(batch, *failing + 1, end);
      return;
    }
    size_t middle = start + (end - start) / 2;
    send(batch, start, middle);
    send(batch, middle, end);
  }

  // The answer names the uuids the server wrote: a list of objects, each
  // naming one record sent.
  void take_written(const Json& answer, const Batch& batch, size_t start, size_t end) {
    if (!answer.is_array() || answer.size() > end - start)
      throw ServiceError("The server's answer to a push is not the list of records it wrote.");
    std::set<std::string> written;
    for (const Json& row : answer) {
      if (!row.is_object() || !row.contains("uuid") || !row["uuid"].is_string())
        throw ServiceError("The server's answer to a push is not the list of records it wrote.");
      written.insert(row["uuid"].get<std::string>());
    }
    for (size_t i = start; i < end; ++i) {
      if (written.count(batch.sent[i].uuid.get<std::string>())) {
        marks_.accepted(batch.sent[i]);
        ++result_.pushed;
      } else {
        kept_.push_back(batch.records[i]);
      }
    }
  }

  Sync& sync_;
  std::string& token_;
  const std::string path_;
  PushMarks& marks_;
  Sync::PushResult& result_;
  Json kept_ = Json::array();
};

}  // namespace

Sync::PushResult Sync::push(Connection& conn, CycleClaim& claim, std::string& token, const std::string& user_id,
                            const SyncedTable& table) {
  PushResult result;
  const int64_t server_now = server_clock_ms(conn);
  OutgoingRecords outgoing(conn, claim, table, user_id, server_now);
  PushMarks marks(conn, table, server_now);
  BatchSender sender(*this, token, table, marks, result);
  try {
    for (Batch batch = outgoing.next(result); !batch.records.empty(); batch = outgoing.next(result)) {
      sender.send(batch, 0, batch.records.size());
      if (marks.due()) marks.write(claim, result);
    }
    marks.write(claim, result);
    take_kept_versions(conn, claim, token, table, sender.kept(), result);
  } catch (...) {
    // What the server took before the failure is marked; the failure itself
    // is what the cycle reports, even when the marking fails too.
    try {
      marks.write(claim, result);
    } catch (...) {
    }
    throw;
  }
  auto [waiting, message] = waiting_refusals(conn, table);
  if (waiting > 0) {
    result.refused += waiting;
    if (result.refused_message.empty()) result.refused_message = message;
  }
  return result;
}

void Sync::take_kept_versions(Connection& conn, CycleClaim& claim, std::string& token, const SyncedTable& table,
                              const Json& kept, PushResult& result) {
  if (kept.empty()) return;
  ApplyStatements statements(conn, table);
  // A version equal to the one sent (its push repeated) is on the server:
  // the record is synced. Marked only while it still holds the stamp sent.
  // (Equal in content too: a stamp finer than a millisecond, written by
  // another program, may read as the same millisecond and still be newer.)
  Statement mark = conn.prepare("UPDATE " + table.local_table + " SET synced_at=?1 WHERE uuid=?2 AND updated_at IS ?1");
  for (size_t start = 0; start < kept.size(); start += READ_BACK) {
    size_t end = std::min(kept.size(), start + READ_BACK);
    std::map<std::string, const Json*> unread;  // by uuid: the version sent
    for (size_t k = start; k < end; ++k) {
      const Json& record = kept[k];
      unread[record["uuid"].get<std::string>()] = &record;
    }
    // The server's "Max rows" may cut an answer short: ask again for the
    // rest until every record came or an answer brings none of them.
    while (!unread.empty()) {
      std::vector<std::string> uuids;
      for (const auto& [uuid, sent] : unread) uuids.push_back(uuid);
      RestAnswer answer = request("GET", records_path(table, uuids), token, std::nullopt, {},
                                  page_value_bound(table, uuids.size()));
      if (!answer.body.is_array() || answer.body.size() > uuids.size())
        throw ServiceError("The server's answer is not a list of records.");
      size_t taken = 0;
      claim.write([&] {
        for (const Json& row : answer.body) {
          if (!row.is_object() || !row.contains("uuid") || !row["uuid"].is_string())
            throw ServiceError("The server's answer is not a list of records.");
          auto sent = unread.find(row["uuid"].get<std::string>());
          if (sent == unread.end()) continue;
          const Json& version = *sent->second;
          unread.erase(sent);
          ++taken;
          if (table.row_problem(row)) continue;  // stays pending; the pull reports such a record
          if (apply_record(statements, row, conflicts_)) {
            ++result.server_kept;
          } else if (ms_from_stamp(row["updated_at"]) == ms_from_stamp(version["updated_at"]) &&
                     tie_order(row, version, table) == 0) {
            mark.reset();
            mark.bind_json(1, version["updated_at"]).bind_json(2, row["uuid"]).run();
            ++result.pushed;  // the server holds the version sent
          }
        }
      });
      if (taken == 0) break;  // the rest is not on the server (any more): it stays pending
    }
  }
}

}  // namespace varnio
