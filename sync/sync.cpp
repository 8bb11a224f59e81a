#include "sync/sync.hpp"

#include <pthread.h>

#include <system_error>
#include <thread>

#include "base/calendar.hpp"
#include "base/clock.hpp"
#include "backend/service_requests.hpp"
#include "base/result.hpp"
#include "base/utf8.hpp"
#include "store/edit_stamp.hpp"
#include "store/record_history.hpp"
#include "store/record_versions.hpp"
#include "store/schema.hpp"
#include "store/settings.hpp"
#include "store/wallet_restore.hpp"
#include "sync/cycle_claim.hpp"

namespace varnio {

namespace {

constexpr const char* NO_USER_ID = "Signed in but no user id; sign out and back in.";
constexpr const char* OTHER_OWNER =
    "This app's data is already linked to a different account. Sign back in with that account, or "
    "reinstall to start fresh.";

bool is_given_text(const Json& value) { return value.is_string() && !value.get_ref<const std::string&>().empty(); }

// The data API's answer for a table its schema does not hold.
bool table_missing(const ServiceError& error) { return error.status() == 404 && error.code() == "PGRST205"; }

// The data API's answer to an access token it found expired or invalid.
bool token_refused(const ServiceError& error) {
  return error.status() == 401 && (error.code() == "PGRST301" || error.code() == "PGRST303");
}

}  // namespace

Sync::Sync(std::shared_ptr<Auth> auth, std::string db_file) : auth_(std::move(auth)), db_file_(std::move(db_file)) {}

std::shared_ptr<Sync> Sync::create(std::shared_ptr<Auth> auth, std::string db_file) {
  return std::shared_ptr<Sync>(new Sync(std::move(auth), std::move(db_file)));
}

Sync::~Sync() {
  // Only threads past their cycle can be left (a running one holds the
  // engine): join them, except the one running this destructor, if any.
  for (NudgeThread& nudge : nudge_threads_) {
    if (!nudge.thread.joinable()) continue;
    if (nudge.thread.get_id() == std::this_thread::get_id())
      nudge.thread.detach();
    else
      nudge.thread.join();
  }
}

void Sync::join_finished_nudges() {
  for (auto it = nudge_threads_.begin(); it != nudge_threads_.end();) {
    if (!it->done) {
      ++it;
      continue;
    }
    if (it->thread.joinable()) it->thread.join();  // only the thread's own exit is left to wait for
    it = nudge_threads_.erase(it);
  }
}

void Sync::nudge(const std::string& reason) {
  try {
    if (!auth_->signed_in()) return;
    std::shared_ptr<Sync> self = shared_from_this();  // keeps the engine alive in the thread
    std::string name = ("sync-" + reason).substr(0, 15);  // Linux limit: 15 characters
    std::lock_guard lock(nudges_mutex_);
    join_finished_nudges();
    NudgeThread& entry = nudge_threads_.emplace_back();
    ++nudges_running_;
    try {
      entry.thread = std::thread([self, name, &entry] {
        pthread_setname_np(pthread_self(), name.c_str());
        self->run_until_done();  // the result of background cycles is dropped
        std::lock_guard lock(self->nudges_mutex_);
        entry.done = true;
        --self->nudges_running_;
        self->nudges_done_.notify_all();
      });
    } catch (const std::system_error&) {
      // A thread that cannot be started is dropped; the caller is unaffected.
      nudge_threads_.pop_back();
      --nudges_running_;
      nudges_done_.notify_all();
    }
  } catch (const std::exception&) {
    // Never raise towards the operation that nudged.
  }
}

bool Sync::wait_for_nudges(std::chrono::milliseconds limit) {
  std::unique_lock lock(nudges_mutex_);
  if (!nudges_done_.wait_for(lock, limit, [&] { return nudges_running_ == 0; })) return false;
  join_finished_nudges();
  return true;
}

Json Sync::run() { return run(nullptr); }

Json Sync::run(PulledThrough* pulled_through) {
  std::lock_guard lock(cycle_lock_);
  pulled_through_ = pulled_through;
  // Progress counts from this call's start unless cycles of a longer run go on.
  const bool alone = pull_progress_.load() < 0;
  if (alone) {
    pull_progress_ = 0;
    pull_expected_ = -1;
  }
  Json result;
  try {
    result = run_cycle();
  } catch (const std::exception& e) {
    result = error_result(bounded_text(e.what()));
  }
  if (alone) pull_progress_ = -1;
  pulled_through_ = nullptr;
  return result;
}

Json Sync::run_until_done() {
  static const char* const SUMMED[] = {"pulled", "applied", "pushed", "conflicts", "server_kept", "edits_lost"};
  struct Running {
    std::atomic<int64_t>& progress;
    std::atomic<int64_t>& expected;
    Running(std::atomic<int64_t>& p, std::atomic<int64_t>& e) : progress(p), expected(e) {
      progress = 0;
      expected = -1;
    }
    ~Running() { progress = -1; }
  };
  // Another run already counting (a nudge beside sync_now) is left to its own count.
  std::optional<Running> running;
  if (pull_progress_.load() < 0) running.emplace(pull_progress_, pull_expected_);
  PulledThrough pulled_through;
  Json totals = Json::object();
  int64_t cycles = 0;
  for (;;) {
    Json result = run(&pulled_through);
    ++cycles;
    if (!result.value("ok", false)) return result;
    for (const char* member : SUMMED)
      if (result.contains(member) && result[member].is_number_integer())
        totals[member] = totals.value(member, int64_t{0}) + result[member].get<int64_t>();
    if (!result.value("more", false)) {
      if (cycles == 1) return result;  // one cycle's answer as it is
      for (auto& [member, sum] : totals.items()) result[member] = sum;
      result["cycles"] = cycles;
      return result;
    }
  }
}

namespace {

// What a change of backend project forgets: the account, the pull's
// watermarks and the last cycle's report.
constexpr const char* PROJECT_BOOKKEEPING[] = {
    setting_key::SYNC_USER_ID,  setting_key::SYNC_PULLED_AT, setting_key::SYNC_RECEIVED_AT,
    setting_key::SYNC_PUSHED_AT, setting_key::SYNC_LAST_OK,  setting_key::SYNC_REFUSED,
    setting_key::SYNC_REFUSED_MESSAGE, setting_key::SYNC_UNREADABLE, setting_key::SYNC_UNREADABLE_MESSAGE,
    setting_key::SYNC_WATERMARK_NOTE, setting_key::SYNC_SERVER_CLOCK_OFFSET};

}  // namespace

void Sync::reset_if_project_changed() {
  const std::string& project = auth_->config().project;
  Connection conn = get_conn(db_file_);
  std::string stored = read_setting(conn, setting_key::SYNC_PROJECT).value_or("");
  if (stored == project) return;
  if (!stored.empty()) {
    // Another project's bookkeeping: forget it and mark the whole log for upload.
    for (const char* key : PROJECT_BOOKKEEPING) remove_setting(conn, key);
    for (const SyncedTable* table : synced_tables()) {
      remove_setting(conn, table->received_at_key);
      remove_setting(conn, table->resume_key);
      conn.exec("UPDATE " + table->local_table + " SET synced_at=NULL");
    }
    conn.exec("DELETE FROM sync_refusals");  // another server's refusals
  }
  write_setting(conn, setting_key::SYNC_PROJECT, project);
  conn.commit();
}

RestAnswer Sync::request(const std::string& method, const std::string& path, std::string& token,
                         const std::optional<Json>& body, const HeaderList& headers, size_t max_values) {
  auto exchange = [&] {
    RestAnswer answer = rest_exchange(auth_->config(), method, path, token, body, headers, max_values);
    if (answer.server_ms) server_offset_ms_ = *answer.server_ms - system_now_ms();
    return answer;
  };
  try {
    return exchange();
  } catch (const ServiceError& error) {
    if (!token_refused(error)) throw;
    std::optional<std::string> fresh = auth_->access_token_replacing(token);
    if (!fresh) {
      // The refresh's own failure ("sign in again", offline) says more than the refused token.
      if (std::optional<std::string> why = auth_->refresh_failure()) throw ServiceError(*why);
      throw;
    }
    token = *fresh;
  }
  return exchange();
}

int64_t Sync::server_clock_ms(Connection& conn) const {
  return server_offset_ms_ ? system_now_ms() + *server_offset_ms_ : stamp_clock_ms(conn);
}

Json Sync::run_cycle() {
  reset_if_project_changed();

  std::optional<std::string> token = auth_->access_token();
  if (!token) {
    if (std::optional<std::string> why = auth_->refresh_failure())
      return with_members(error_result(bounded_text(*why)), status());
    return with_members(ok_result({{"skipped", true}, {"reason", "not signed in"}}), status());
  }

  Json account = auth_->status()["user_id"];
  if (!is_given_text(account)) return error_result(NO_USER_ID);
  const std::string user_id = account.get<std::string>();

  conflicts_ = 0;
  server_offset_ms_.reset();
  cycle_pulled_before_ = std::max<int64_t>(0, pull_progress_.load());
  cycle_estimated_ = 0;
  // One pull and one push per table, in the order of synced_tables().
  std::vector<PullResult> pulls(synced_tables().size());
  Json missing_tables = Json::array();  // tables the server does not have
  std::vector<bool> table_was_missing(synced_tables().size(), false);
  PullResult pulled;  // the pull outcomes of all tables together (no watermark)
  PushResult pushed;  // the push outcomes of all tables together
  int64_t edits_lost = 0;  // this device's unpushed edits that another device's versions replaced
  try {
    // No transaction is open while a request travels: each pulled page and
    // each accepted push batch is written in a short transaction of its own
    // (see CycleClaim), so a save from the page never waits for the network.
    Connection conn = get_conn(db_file_);
    std::optional<CycleClaim> claim = CycleClaim::open(conn, user_id);
    if (!claim) {
      // The code lets the page offer to take the device over without reading the words.
      Json refused = error_result(OTHER_OWNER);
      refused["code"] = "other_owner";
      return refused;
    }
    const int64_t versions_before = newest_version_id(conn);

    for (size_t i = 0; i < synced_tables().size(); ++i) {
      const SyncedTable& table = *synced_tables()[i];
      PushResult table_pushed;
      try {
        pulls[i] = pull(conn, *claim, *token, table);
        table_pushed = push(conn, *claim, *token, user_id, table);
      } catch (const ServiceError& error) {
        // A project whose schema predates this table: the tables it has
        // still sync, and the result says what is missing. Its watermark
        // stays where it was.
        if (!table.optional_on_server || !table_missing(error)) throw;
        pulls[i].watermark.reset();
        pulls[i].newest_updated.reset();
        pulls[i].more = false;
        table_was_missing[i] = true;
        missing_tables.push_back(table.server_table);
        continue;
      }
      pushed.pushed += table_pushed.pushed;
      pushed.refused += table_pushed.refused;
      pushed.server_kept += table_pushed.server_kept;
      if (!table_pushed.refused_message.empty()) pushed.refused_message = table_pushed.refused_message;
    }
    // Once every table is pulled: a deleted wallet that live money names
    // comes back (it goes to the server with the next cycle's push).
    restore_named_wallets(conn, [&](const std::function<void()>& work) {
      claim->write([&] { with_version_reason(conn, version_reason::RESTORED, work); });
    });
    for (const PullResult& table_pulled : pulls) {
      pulled.seen += table_pulled.seen;
      pulled.written.insert(table_pulled.written.begin(), table_pulled.written.end());
      if (pulled.unreadable == 0) pulled.unreadable_message = table_pulled.unreadable_message;
      pulled.unreadable += table_pulled.unreadable;
      if (pulled.watermark_note.empty()) pulled.watermark_note = table_pulled.watermark_note;
      pulled.more = pulled.more || table_pulled.more;
    }
    // The bookkeeping only once every page and batch went through: a cycle
    // that failed on the way keeps the old watermark, and the next one fetches
    // from there again. What it did apply stays, and applying it again is a
    // no-op (last-write-wins finds the same version).
    claim->write([&] {
      for (size_t i = 0; i < pulls.size(); ++i) {
        const SyncedTable& table = *synced_tables()[i];
        if (pulls[i].watermark) write_setting(conn, table.received_at_key, *pulls[i].watermark);
        // Kept for older versions of the program, which pull by updated_at.
        if (pulls[i].newest_updated && table.pulled_at_key)
          write_setting(conn, table.pulled_at_key, *pulls[i].newest_updated);
        if (pulled_through_ && !pulls[i].reached.empty()) (*pulled_through_)[table.local_table] = pulls[i].reached;
        if (pulls[i].more)
          write_setting(conn, table.resume_key, pulls[i].resume);
        else if (!table_was_missing[i])
          remove_setting(conn, table.resume_key);
      }
      write_setting(conn, setting_key::SYNC_REFUSED, std::to_string(pushed.refused));
      write_setting(conn, setting_key::SYNC_REFUSED_MESSAGE, bounded_text(pushed.refused_message));
      write_setting(conn, setting_key::SYNC_UNREADABLE, std::to_string(pulled.unreadable));
      write_setting(conn, setting_key::SYNC_UNREADABLE_MESSAGE, bounded_text(pulled.unreadable_message));
      write_setting(conn, setting_key::SYNC_WATERMARK_NOTE, pulled.watermark_note);
      // The server's clock, which the edits made until the next cycle are
      // stamped by (store/edit_stamp.hpp).
      if (server_offset_ms_) keep_server_clock_offset(conn, *server_offset_ms_);
      write_setting(conn, setting_key::SYNC_LAST_OK, now_iso());
    });
    edits_lost = lost_edits_after(conn, versions_before);
  } catch (const std::exception& e) {
    return error_result(bounded_text(e.what()));
  }
  Json result = with_members(ok_result({{"pulled", pulled.seen},
                                        {"applied", static_cast<int64_t>(pulled.written.size())},
                                        {"pushed", pushed.pushed},
                                        {"conflicts", conflicts_},
                                        {"server_kept", pushed.server_kept},
                                        {"missing_tables", missing_tables},
                                        {"edits_lost", edits_lost}}),
                             status());
  result["more"] = pulled.more;
  return result;
}

Json Sync::status() {
  Json account = auth_->status();
  Connection conn = get_conn(db_file_);
  std::optional<std::string> last = read_setting(conn, setting_key::SYNC_LAST_OK);
  int64_t pending = 0;
  for (const SyncedTable* table : synced_tables()) {
    Statement count = conn.prepare("SELECT COUNT(*) FROM " + table->local_table + " WHERE " + DIRTY);
    count.step();
    pending += count.int64(0);
  }
  int64_t refused = 0;
  try {
    refused = std::stoll(read_setting(conn, setting_key::SYNC_REFUSED).value_or("0"));
  } catch (const std::exception&) {
  }
  std::string refused_message = read_setting(conn, setting_key::SYNC_REFUSED_MESSAGE).value_or("");
  int64_t unreadable = 0;
  try {
    unreadable = std::stoll(read_setting(conn, setting_key::SYNC_UNREADABLE).value_or("0"));
  } catch (const std::exception&) {
  }
  std::string unreadable_message = read_setting(conn, setting_key::SYNC_UNREADABLE_MESSAGE).value_or("");
  std::string note = read_setting(conn, setting_key::SYNC_WATERMARK_NOTE).value_or("");
  return with_members(Json{{"signed_in", account["signed_in"]},
              {"email", account["email"]},
              {"last_sync", last ? Json(*last) : Json(nullptr)},
              {"pending", pending},
              {"refused", refused},
              {"refused_message", refused > 0 ? Json(refused_message) : Json(nullptr)},
              {"unreadable", unreadable},
              {"unreadable_message", unreadable > 0 ? Json(unreadable_message) : Json(nullptr)},
              {"watermark_note", note.empty() ? Json(nullptr) : Json(note)}},
                      lost_edits_status(conn));
}

Json Sync::progress() const {
  const int64_t pulled = pull_progress_.load();
  const int64_t about = pull_expected_.load();
  return Json{{"running", pulled >= 0},
              {"pulled", std::max<int64_t>(0, pulled)},
              {"about", pulled >= 0 && about >= 0 ? Json(std::max(about, pulled)) : Json(nullptr)}};
}

}  // namespace varnio
