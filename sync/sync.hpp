#pragma once
// The sync engine: keeps the local log and the backend's copy in step.
// One cycle = project check, access token, owner guard, then for each synced
// table (sync/synced_table.hpp) a pull (last-write-wins) and a push of every
// dirty record, then the bookkeeping. No transaction is open while a
// request travels: each pulled page, each accepted push batch and the
// bookkeeping is a short transaction of its own (see sync/cycle_claim.hpp).
// Cycles run one at a time under `cycle_lock_`, either on a background thread
// started by `nudge` or on the caller's thread through `run` (the page's
// `sync_now`).
//
// Always owned by a shared_ptr (see `create`): a nudged thread keeps the
// engine, and through it the sign-in session, alive for as long as it runs,
// so the program may end while a cycle is in flight.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "account/auth.hpp"
#include "backend/http_exchange.hpp"
#include "backend/service_requests.hpp"
#include "base/json.hpp"
#include "store/db.hpp"
#include "sync/cycle_claim.hpp"
#include "sync/synced_table.hpp"

namespace varnio {

class Sync : public std::enable_shared_from_this<Sync> {
 public:
  // Rewind of the watermark for every pull. The watermark is the newest
  // received_at seen (the server's clock), and the server stamps a row when
  // its transaction starts, so a row of a transaction that committed after
  // a later one may still appear a little below it.
  static constexpr int64_t PULL_LAG_MS = 60000;
  // Server records asked for per pull request. The server may send fewer
  // (its "Max rows" setting): the pull goes on until a page comes back empty.
  static constexpr int PAGE = 500;
  static constexpr int BATCH = 200;  // pushed records per request
  // Pages one pull fetches at most; the next cycle goes on from the
  // watermark. Keeps a server that never stops answering full pages from
  // holding a cycle for ever.
  static constexpr int MAX_PULL_PAGES = 200;

  // Creating the engine touches neither the database nor the network.
  static std::shared_ptr<Sync> create(std::shared_ptr<Auth> auth, std::string db_file);

  // Starts one background cycle when a sign-in session exists; returns at once,
  // never throws. The thread is named "sync-<reason>" (cut to 15 characters).
  void nudge(const std::string& reason = "write");
  // One cycle on this thread, waiting for any running cycle first. Never throws.
  // A cycle whose pull stopped at its page limit says "more": true.
  Json run();
  // Cycles on this thread, one after another for as long as each says
  // "more", so that a first sync of any size ends in one call; the answer is
  // the last cycle's, and after more than one, with "pulled", "applied",
  // "pushed", "conflicts", "server_kept" and "edits_lost" summed over all of them and
  // "cycles", their number.
  // Nudged cycles run this way too. Never throws.
  Json run_until_done();
  // {"signed_in", "email", "last_sync", "pending", "refused", "refused_message",
  //  "unreadable", "unreadable_message", "watermark_note"}, followed by
  //  "lost_edits", "lost_edits_message", "lost_edit_records" when there are any:
  // `refused` counts the records the server refused (they stay pending, and
  // wait until they change), `refused_message` is its word on the last of
  // them (null when none); `unreadable` counts the server's records the last
  // cycle did not apply, `unreadable_message` says which and why;
  // `watermark_note` says when a record stamped after the server's clock was
  // not taken as the watermark; the lost edits are this device's edits that
  // another device's versions replaced before they were pushed, lately and
  // not seen to since (store/record_history.hpp). Throws on a database error.
  Json status();
  // {"running": whether cycles run now, "pulled": the records they pulled so
  // far, "about": about how many they pull in all, or null when the server
  // gave no estimate}: what the page shows while a long first sync goes on. Touches
  // neither the database nor the network, so it answers while a cycle runs.
  Json progress() const;

  // Runs `work` with cycles held off: a running cycle is waited for, and none
  // starts until `work` returns. For steps that a cycle must not come between
  // (a server deletion and the local wipe, a wipe and its commit).
  template <typename Work>
  auto with_cycles_held(Work&& work) {
    std::lock_guard hold(cycle_lock_);
    return work();
  }

  // Waits until every nudged cycle has ended and its thread is gone (false
  // after `limit`, with cycles still running). The program's exit waits here
  // for a bounded time so that it never tears down what a cycle still uses.
  bool wait_for_nudges(std::chrono::milliseconds limit);

  ~Sync();

  // The pull's outcome: records received, uuids written locally, the new
  // watermark (newest received_at) and the newest updated_at seen.
  // Also the records not applied (they fail the reading rules, or one alone
  // is over the answer cap) with the first reason, and a note when a record
  // received "after" the server's clock was kept out of the watermark.
  struct PullResult {
    int64_t seen = 0;
    std::set<std::string> written;
    std::optional<std::string> watermark;
    std::optional<std::string> newest_updated;
    int64_t unreadable = 0;
    std::string unreadable_message;
    std::string watermark_note;
    // Stopped at the page limit with records left: the next cycle goes on
    // from `resume` (the text of the table's resume setting).
    bool more = false;
    std::string resume;
    // Where the pull ended (the text of a resume setting), when it received
    // any record: the next cycle of the same sync_now goes on from there.
    std::string reached;
  };
  // The push's outcome: records the server took, and those it refused
  // (left pending) with the server's message about the last of them.
  // `server_kept` counts the records the server kept its own version of
  // (its guard skipped them); that version is applied here as a pull would.
  struct PushResult {
    int64_t pushed = 0;
    int64_t refused = 0;
    std::string refused_message;
    int64_t server_kept = 0;
  };

  // The parts of one cycle; `run_cycle` expects `cycle_lock_` to be held. `token` is the
  // cycle's access token; a request that finds it refused replaces it.
  Json run_cycle();
  void reset_if_project_changed();
  // The pull and the push of one synced table, with its own watermark.
  PullResult pull(Connection& conn, CycleClaim& claim, std::string& token,
                  const SyncedTable& table = sessions_table());
  PushResult push(Connection& conn, CycleClaim& claim, std::string& token, const std::string& user_id,
                  const SyncedTable& table = sessions_table());
  // Reads back the server's versions of the pushed records `kept` (the
  // server's guard left them out) and applies them as the pull would; a
  // version equal to the one sent marks its record synced.
  void take_kept_versions(Connection& conn, CycleClaim& claim, std::string& token, const SyncedTable& table,
                          const Json& kept, PushResult& result);
  // One data API request of a cycle. When the server refuses the access
  // token as expired or invalid (401 PGRST301/PGRST303, e.g. its clock runs
  // ahead of this computer's), refreshes it once and sends the request once
  // more; any other failure throws ServiceError.
  // `max_values` bounds the parsed answer (see rest_exchange).
  RestAnswer request(const std::string& method, const std::string& path, std::string& token,
                     const std::optional<Json>& body = std::nullopt, const HeaderList& headers = {},
                     size_t max_values = MAX_ANSWER_VALUES);

  // The server's clock now, as this cycle's answers told it (their Date
  // header); before any did, the clock the edits are stamped by
  // (stamp_clock_ms in store/edit_stamp.hpp).
  int64_t server_clock_ms(Connection& conn) const;

  // Held for the whole of each cycle, and by with_cycles_held.
  std::mutex cycle_lock_;
  // Conflicts of the cycle in progress; touched only under `cycle_lock_`.
  int64_t conflicts_ = 0;
  // The server's clock less this computer's, from the latest answer of the
  // cycle in progress that gave it; touched only under `cycle_lock_`.
  std::optional<int64_t> server_offset_ms_;
  // Where each table's last pull ended, by local table, for the cycles of
  // one run_until_done call: its next cycle goes on from there instead of
  // from the watermark less the lag, so that no record comes twice in one
  // call (the next call rewinds by the lag as every cycle does). The call
  // owns the map; this points at it while one of its cycles runs (under
  // `cycle_lock_`), and is null for a cycle of run() alone.
  using PulledThrough = std::map<std::string, std::string>;
  PulledThrough* pulled_through_ = nullptr;
  Json run(PulledThrough* pulled_through);  // run() with the call's map
  // MAX_PULL_PAGES; tests lower it.
  int max_pull_pages_ = MAX_PULL_PAGES;
  // Records pulled by the cycles running now (run or run_until_done), -1
  // when none runs: read by status() from any thread.
  std::atomic<int64_t> pull_progress_{-1};
  // About how many records those cycles pull in all (the server's estimate
  // of what was left at the start of the latest, plus what came before); -1
  // when unknown.
  std::atomic<int64_t> pull_expected_{-1};
  // Within one cycle (its thread only): the records pulled before it began,
  // and the sum of the estimates its tables' first pages brought.
  int64_t cycle_pulled_before_ = 0;
  int64_t cycle_estimated_ = 0;

  Auth& auth() { return *auth_; }
  const std::string& db_file() const { return db_file_; }

 private:
  Sync(std::shared_ptr<Auth> auth, std::string db_file);

  std::shared_ptr<Auth> auth_;
  const std::string db_file_;

  // A nudged cycle's thread; `done` is set (under nudges_mutex_) when its
  // cycle has ended and all that is left of it is the thread's own exit.
  struct NudgeThread {
    std::thread thread;
    bool done = false;
  };
  // Joins the threads whose cycle has ended; nudges_mutex_ must be held.
  void join_finished_nudges();

  std::mutex nudges_mutex_;
  std::condition_variable nudges_done_;
  int nudges_running_ = 0;
  std::list<NudgeThread> nudge_threads_;  // a list: entries stay put while threads refer to them
};

}  // namespace varnio
