// The push: every dirty record, oldest change first, in batches. The records
// are read first, outside any transaction; the batches the server accepted
// are then marked synced in short transactions between requests (about once
// a second, and always before the cycle ends or fails). A batch that fails
// leaves its records pending, and the batches accepted before it are marked. A batch the server refuses because of one
// of its records goes again record by record, so that one bad record stays
// pending without holding back the others.
#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "backend/service_requests.hpp"
#include "store/schema.hpp"
#include "sync/sync.hpp"

namespace varnio {

namespace {

const HeaderList PUSH_HEADERS = {{"Prefer", "resolution=merge-duplicates,return=minimal"}};
const char* const PUSH_PATH = "/sessions?on_conflict=uuid";

// Accepted batches are marked together at most this often: each commit costs
// a flush to disk, and one per batch would make a long first push several
// times slower. Marking late is safe: a record the server accepted that the
// program had no time to mark goes again with the next cycle, and the server
// keeps its stored row for a stamp equal to its own.
constexpr std::chrono::milliseconds MARK_EVERY{1000};

// A refusal of the data in a row: a data exception (22xxx, e.g. 22P02
// invalid text for a type), an integrity constraint (23xxx, e.g. 23502 a
// null where none may be) or row security (42501). A server or network fault,
// a refused token (401) and a missing schema are not: they fail the cycle.
bool refuses_a_row(const ServiceError& error) {
  int status = error.status().value_or(0);
  if (status < 400 || status >= 500 || status == 401) return false;
  const std::string& code = error.code();
  return code.rfind("22", 0) == 0 || code.rfind("23", 0) == 0 || code == "42501";
}

}  // namespace

Sync::PushResult Sync::push(Connection& conn, CycleClaim& claim, std::string& token, const std::string& user_id) {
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
  PushResult result;
  if (records.empty()) return result;

  // Marks a record with the stamp that went out, and only while that is still
  // its stamp: a record edited while its batch travelled stays pending and
  // goes with the next cycle.
  Statement mark = conn.prepare("UPDATE sessions SET synced_at=?1 WHERE uuid=?2 AND updated_at IS ?1");
  std::vector<size_t> unmarked;  // accepted records not marked yet
  auto last_marked = std::chrono::steady_clock::now();
  auto mark_accepted = [&] {
    if (unmarked.empty()) return;
    claim.write([&] {
      for (size_t i : unmarked) {
        mark.reset();
        mark.bind_json(1, sent[i].second).bind_json(2, sent[i].first).run();
      }
    });
    unmarked.clear();
    last_marked = std::chrono::steady_clock::now();
  };

  try {
    for (size_t start = 0; start < records.size(); start += BATCH) {
      size_t end = std::min(records.size(), start + BATCH);
      Json batch(records.begin() + static_cast<std::ptrdiff_t>(start), records.begin() + static_cast<std::ptrdiff_t>(end));
      std::vector<bool> accepted(end - start, true);
      try {
        request("POST", PUSH_PATH, token, batch, PUSH_HEADERS);
      } catch (const ServiceError& error) {
        if (!refuses_a_row(error)) throw;
        for (size_t i = start; i < end; ++i) {
          try {
            request("POST", PUSH_PATH, token, Json::array({records[i]}), PUSH_HEADERS);
          } catch (const ServiceError& refusal) {
            if (!refuses_a_row(refusal)) throw;
            accepted[i - start] = false;
            ++result.refused;
            result.refused_message = refusal.what();
          }
        }
      }
      for (size_t i = start; i < end; ++i)
        if (accepted[i - start]) unmarked.push_back(i);
      result.pushed += std::count(accepted.begin(), accepted.end(), true);
      if (std::chrono::steady_clock::now() - last_marked >= MARK_EVERY) mark_accepted();
    }
    mark_accepted();
  } catch (...) {
    // What the server took before the failure is marked; the failure itself
    // is what the cycle reports, even when the marking fails too.
    try {
      mark_accepted();
    } catch (...) {
    }
    throw;
  }
  return result;
}

}  // namespace varnio
