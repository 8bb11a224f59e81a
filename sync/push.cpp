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
// it changes; one stamped more than a day ahead of this computer's clock,
// which the server refuses whatever it holds, waits here until the clock
// has caught up.
#include <algorithm>
#include <chrono>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/service_requests.hpp"
#include "base/calendar.hpp"
#include "base/clock.hpp"
#include "base/utf8.hpp"
#include "store/schema.hpp"
#include "sync/apply_record.hpp"
#include "sync/pull_query.hpp"
#include "sync/sync.hpp"
#include "sync/tie_rule.hpp"
#include "sync/timestamps.hpp"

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

// The position in [start, end) of the record a refusal names, when its
// details are PostgreSQL's "Failing row contains (<uuid>, ...)" and the uuid
// is one of the batch's.
std::optional<size_t> failing_record(const ServiceError& refusal, const std::vector<std::pair<Json, Json>>& sent,
                                     size_t start, size_t end) {
  constexpr std::string_view prefix = "Failing row contains (";
  const std::string& details = refusal.details();
  if (details.rfind(prefix, 0) != 0) return std::nullopt;
  size_t comma = details.find(", ", prefix.size());
  if (comma == std::string::npos) return std::nullopt;
  std::string uuid = details.substr(prefix.size(), comma - prefix.size());
  for (size_t i = start; i < end; ++i)
    if (sent[i].first.is_string() && sent[i].first.get_ref<const std::string&>() == uuid) return i;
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

}  // namespace

Sync::PushResult Sync::push(Connection& conn, CycleClaim& claim, std::string& token, const std::string& user_id,
                            const SyncedTable& table) {
  std::string columns;
  for (const std::string& column : table.columns) columns += column + ",";
  const std::string& local = table.local_table;
  const std::string path = push_path(table);
  PushResult result;
  const int64_t clock = system_now_ms();
  const int fields = static_cast<int>(table.columns.size());
  // The dirty records in push order, by row id (8 bytes each). A record
  // waiting after a refusal of the version it holds stays out.
  std::vector<int64_t> ids;
  {
    Statement dirty = conn.prepare("SELECT rowid FROM " + local + " WHERE " + DIRTY +
                                   " AND NOT EXISTS (SELECT 1 FROM sync_refusals r WHERE r.uuid=" + local +
                                   ".uuid AND r.updated_at IS " + local + ".updated_at) ORDER BY updated_at");
    while (dirty.step()) ids.push_back(dirty.int64(0));
  }
  Statement read_record = conn.prepare("SELECT " + columns + "uuid,updated_at,deleted FROM " + local + " WHERE rowid=?");
  size_t next_id = 0;
  // The next batch: up to BATCH records as they are now (one deleted since
  // is left out), and what marks each afterwards: its uuid and the
  // updated_at sent.
  Json records;
  std::vector<std::pair<Json, Json>> sent;
  auto read_batch = [&] {
    records = Json::array();
    sent.clear();
    while (records.size() < static_cast<size_t>(BATCH) && next_id < ids.size()) {
      read_record.reset();
      read_record.bind(1, ids[next_id++]);
      if (!read_record.step()) continue;
      Json stamp = read_record.json(fields + 1);
      if (ms_from_stamp(stamp) > clock + STAMP_AHEAD_LIMIT_MS) {
        ++result.refused;
        result.refused_message = "A record is stamped " + stamp_from_ms(ms_from_stamp(stamp)) +
                                 ", more than 24 hours ahead of this computer's clock; it goes once the clock "
                                 "has caught up, or when it is edited.";
        continue;
      }
      Json record = object_with_room(fields + 4);
      for (int i = 0; i < fields; ++i) record[table.columns[i]] = read_record.json(i);
      record["uuid"] = read_record.json(fields);
      record["user_id"] = user_id;
      record["updated_at"] = stamp;
      record["deleted"] = read_record.int64(fields + 2) != 0;
      sent.emplace_back(record["uuid"], record["updated_at"]);
      records.push_back(std::move(record));
    }
    read_record.reset();  // no read lock is held while the batch travels
  };

  // Marks a record with the stamp that went out, and only while that is still
  // its stamp: a record edited while its batch travelled stays pending and
  // goes with the next cycle.
  Statement mark = conn.prepare("UPDATE " + local + " SET synced_at=?1 WHERE uuid=?2 AND updated_at IS ?1");
  Statement forget = conn.prepare("DELETE FROM sync_refusals WHERE uuid=?");
  bool any_refusals = false;  // most logs have none: no delete per accepted record then
  {
    Statement some = conn.prepare("SELECT 1 FROM sync_refusals LIMIT 1");
    any_refusals = some.step();
  }
  Statement remember =
      conn.prepare("INSERT OR REPLACE INTO sync_refusals(uuid, updated_at, message) VALUES(?, ?, ?)");
  // Accepted records not marked yet, and refused ones with the refusal, by
  // uuid and the stamp sent; the records the server's guard left out, whole.
  std::vector<std::pair<Json, Json>> unmarked;
  std::vector<std::pair<std::pair<Json, Json>, std::string>> refused_unsaved;
  Json kept = Json::array();
  auto last_marked = std::chrono::steady_clock::now();
  auto mark_accepted = [&] {
    if (unmarked.empty() && refused_unsaved.empty()) return;
    claim.write([&] {
      for (const auto& [uuid, stamp] : unmarked) {
        mark.reset();
        mark.bind_json(1, stamp).bind_json(2, uuid).run();
        if (!any_refusals) continue;
        forget.reset();
        forget.bind_json(1, uuid).run();
      }
      for (const auto& [record, message] : refused_unsaved) {
        const auto& [uuid, stamp] = record;
        if (ms_from_stamp(stamp) > clock + STAMP_AHEAD_LIMIT_MS - NEAR_THE_LIMIT_MS) {
          ++result.refused;  // goes again next cycle
          continue;
        }
        remember.reset();
        remember.bind_json(1, uuid).bind_json(2, stamp).bind(3, bounded_text(message)).run();
      }
    });
    unmarked.clear();
    refused_unsaved.clear();
    last_marked = std::chrono::steady_clock::now();
  };

  // Sends records [start, end); a refusal of its rows splits the range in
  // halves until each refused record is alone.
  auto send = [&](auto& self, size_t start, size_t end) -> void {
    RestAnswer answer;
    try {
      // The batch is a temporary: gone before any part of it is sent again.
      answer = request("POST", path, token,
                       Json(records.begin() + static_cast<std::ptrdiff_t>(start),
                            records.begin() + static_cast<std::ptrdiff_t>(end)),
                       PUSH_HEADERS, 1 + 2 * (end - start));
    } catch (const ServiceError& refusal) {
      if (!refuses_a_row(refusal)) throw;
      if (end - start == 1) {
        result.refused_message = refusal.what();
        refused_unsaved.emplace_back(sent[start], refusal.what());
        return;
      }
      // A check names the failing row, uuid first: set it aside and send
      // the rest, instead of halving the batch.
      if (std::optional<size_t> failing = failing_record(refusal, sent, start, end)) {
        result.refused_message = refusal.what();
        refused_unsaved.emplace_back(sent[*failing], refusal.what());
        if (*failing > start) self(self, start, *failing);
        if (*failing + 1 < end) self(self, *failing + 1, end);
        return;
      }
      size_t middle = start + (end - start) / 2;
      self(self, start, middle);
      self(self, middle, end);
      return;
    }
    // The uuids the server wrote: a list of objects, each naming one sent.
    if (!answer.body.is_array() || answer.body.size() > end - start)
      throw ServiceError("The server's answer to a push is not the list of records it wrote.");
    std::set<std::string> written;
    for (const Json& row : answer.body) {
      if (!row.is_object() || !row.contains("uuid") || !row["uuid"].is_string())
        throw ServiceError("The server's answer to a push is not the list of records it wrote.");
      written.insert(row["uuid"].get<std::string>());
    }
    for (size_t i = start; i < end; ++i) {
      if (written.count(sent[i].first.get<std::string>())) {
        unmarked.push_back(sent[i]);
        ++result.pushed;
      } else {
        kept.push_back(records[i]);
      }
    }
  };

  try {
    for (read_batch(); !records.empty(); read_batch()) {
      send(send, 0, records.size());
      if (std::chrono::steady_clock::now() - last_marked >= MARK_EVERY) mark_accepted();
    }
    mark_accepted();
    take_kept_versions(conn, claim, token, table, kept, result);
  } catch (...) {
    // What the server took before the failure is marked; the failure itself
    // is what the cycle reports, even when the marking fails too.
    try {
      mark_accepted();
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
