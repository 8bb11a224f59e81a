// The fake backend's server: start and stop, the request log, the fault
// switches, and the public switches of FakeBackend.
#include "fake_backend.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <ctime>
#include <stdexcept>

#include "base/clock.hpp"
#include "fake_state.hpp"
#include "fake_time.hpp"

namespace varnio::fake {

namespace {

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts are needed because tolower() is undefined for a negative char.
bool same_name(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// With a start position of 0, rfind can match only at the very beginning and does not search the
// rest of the text.
bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool LoggedRequest::has_header(const std::string& name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return same_name(h.first, name); });
}

// When a header was sent more than once, the first one logged is given.
std::string LoggedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (same_name(key, name)) return value;
  return "";
}

void send_json(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json; charset=utf-8");
}

// The server's clock in an HTTP Date header, as every answer of the real
// services carries it ("Sun, 03 Jan 2027 05:31:46 GMT").
static std::string http_date(int64_t micros) {
  // Whole seconds only, since an HTTP date has no smaller part.
  std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
  std::tm tm{};
  // The _r form writes into the caller's own tm; plain gmtime() shares one buffer among the
  // threads that serve requests.
  gmtime_r(&seconds, &tm);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return text;
}

// One request, start to end: log, hold, delay, drop, canned answer, then the API.
static void serve(FakeBackend::State& s, const httplib::Request& req, httplib::Response& res) {
  // Held through all the fault steps, so that two requests cannot use up the same fault. It is let
  // go while staged work runs, during each wait on s.changed, and before the API handlers are
  // called.
  std::unique_lock lock(s.mu);
  // Work staged for this request runs first, without the lock (it may use
  // the public switches, put_row for instance).
  for (auto it = s.staged_work.begin(); it != s.staged_work.end();) {
    // Skip counts matching requests: with 2, two go by and the work runs before the third. Entries
    // ahead of the one that runs are counted down by this request too; the loop ends there, so
    // those behind it are not.
    if (it->method != req.method || it->path != req.path) {
      ++it;
    } else if (it->skip > 0) {
      --(it++)->skip;
    } else {
      // Taken out of the list before the lock is dropped: other threads may change the list
      // meanwhile, and the work must not run twice.
      std::function<void()> work = std::move(it->work);
      s.staged_work.erase(it);
      lock.unlock();
      work();
      lock.lock();
      it = s.staged_work.begin();
      break;
    }
  }
  // Set before any fault is looked at, so canned and dropped answers carry the date as well.
  res.set_header("Date", http_date(now_us()));
  LoggedRequest entry{req.method, req.path, req.target, {}, req.body};
  // The four names left out are added by the HTTP library to describe the connection; the client
  // did not send them.
  for (const auto& [key, value] : req.headers)
    if (key != "REMOTE_ADDR" && key != "REMOTE_PORT" && key != "LOCAL_ADDR" && key != "LOCAL_PORT")
      entry.headers.emplace_back(key, value);
  // Logged before any hold or delay, so a test can already see a request that is still waiting for
  // its answer.
  s.log.push_back(std::move(entry));

  std::optional<LaterFault> later;
  // At most one fault is taken per request, the first one due, while the others that match are
  // still counted down. With skips 0 and 1 on one path, the first request gets the first fault and
  // brings the second to 0, ready for the next request; with two skips of 0, the second also waits
  // for the next request.
  for (auto it = s.later_faults.begin(); it != s.later_faults.end();) {
    if (it->method != req.method || it->path != req.path) {
      ++it;
    } else if (it->skip > 0) {
      --(it++)->skip;
    } else if (!later) {
      later = *it;
      it = s.later_faults.erase(it);
    } else {
      ++it;
    }
  }
  bool hold_later = later && later->kind == LaterFault::Kind::Hold;
  // A hold staged by hold_after() takes precedence and leaves the count of hold_next() alone. In
  // that case the path may have no entry in holds_requested, so hold may be read only when
  // hold_later is false.
  if (auto hold = s.holds_requested.find(req.path);
      hold_later || (hold != s.holds_requested.end() && hold->second > 0)) {
    if (!hold_later) --hold->second;
    ++s.held_now;
    // Each held request waits for the count to move on from what it was on arrival. One release
    // therefore frees all that are held at that moment, and a release made earlier does not let a
    // later request through.
    uint64_t seen = s.release_count;
    s.changed.notify_all();
    s.changed.wait(lock, [&] { return s.release_count != seen || s.stopping; });
    --s.held_now;
  }
  // Waits on the condition instead of sleeping, which lets go of the lock for other requests and
  // lets stop() cut the delay short.
  if (auto delay = s.delays.find(req.path); delay != s.delays.end() && delay->second.count() > 0) {
    auto until = std::chrono::steady_clock::now() + delay->second;
    s.changed.wait_until(lock, until, [&] { return s.stopping; });
  }
  // After a stall the request goes on as usual: it can still meet a drop or a canned answer, and
  // otherwise reaches the API.
  if (later && later->kind == LaterFault::Kind::Stall) {
    auto until = std::chrono::steady_clock::now() + later->stall;
    s.changed.wait_until(lock, until, [&] { return s.stopping; });
  }
  // Returns before the drops and faults kept by path, so those are not used up by this request.
  if (later && later->kind == LaterFault::Kind::Answer) {
    res.status = later->status;
    res.set_content(later->body, later->content_type.c_str());
    return;
  }
  bool drop_later = later && later->kind == LaterFault::Kind::Drop;
  // As with holds, a staged drop leaves the count for the path untouched, and drop may be read
  // only when drop_later is false.
  if (auto drop = s.drops.find(req.path); drop_later || (drop != s.drops.end() && drop->second > 0)) {
    if (!drop_later) --drop->second;
    // The status line and headers go out, then the connection closes.
    res.status = 200;
    // A provider that returns false makes the library give up on the body, so the client sees a
    // good status and then a broken answer. The API handlers are not reached, so the request
    // changes no rows or accounts.
    res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink&) { return false; });
    return;
  }
  // Faults on a path are used in the order they were added, each for its number of answers: one
  // with count 2 followed by one with count 1 covers three requests.
  if (auto fault = s.faults.find(req.path); fault != s.faults.end() && !fault->second.empty()) {
    Fault& next = fault->second.front();
    res.status = next.status;
    res.set_content(next.body, next.content_type.c_str());
    // Comes last because erasing the entry ends the life of next, whose status and body have been
    // copied out by then.
    if (--next.remaining <= 0) fault->second.erase(fault->second.begin());
    return;
  }
  // The handler takes s.mu itself, as handle_auth does at its start, so holding on to it here
  // would block the request for good.
  lock.unlock();

  if (starts_with(req.path, "/auth/v1/"))
    handle_auth(s, req, res);
  else if (starts_with(req.path, "/rest/v1/"))
    handle_data(s, req, res);
  else
    send_json(res, 404, Json{{"message", "no Route matched with those values"}});
}

FakeBackend::FakeBackend() : state_(std::make_unique<State>()) {}

// Joins the server thread before the state goes, since the request handler holds a reference to
// it.
FakeBackend::~FakeBackend() { stop(); }

// Binds first and starts the thread afterwards, so a port that cannot be had is reported to the
// caller as an exception, with no thread started and s.server still empty.
static void start_server(FakeBackend::State& s, std::unique_ptr<httplib::Server> server, int port) {
  if (s.server) throw std::logic_error("the fake backend is already running");
  auto handler = [&s](const httplib::Request& req, httplib::Response& res) { serve(s, req, res); };
  server->Get(".*", handler);
  server->Post(".*", handler);
  server->Put(".*", handler);
  server->Patch(".*", handler);
  server->Delete(".*", handler);
  // Port 0 lets the system pick a free one and gives its number; for a fixed port the library only
  // says yes or no, which is turned into the port or -1 so that one check serves both.
  int bound = port == 0 ? server->bind_to_any_port("127.0.0.1") : (server->bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) throw std::runtime_error("the fake backend could not listen on 127.0.0.1:" + std::to_string(port));
  {
    std::lock_guard lock(s.mu);
    // stop() leaves this set, and a server started again would otherwise hold and delay nothing.
    s.stopping = false;
    s.port = bound;
  }
  // The pointer is taken before ownership moves to s.server. The thread may use it until it ends,
  // because stop() destroys the server only after the join.
  httplib::Server* raw = server.get();
  s.server = std::move(server);
  // Lets the wait below end when listening fails at once and is_running() never turns true. It is
  // shared because the thread outlives this call.
  auto finished = std::make_shared<std::atomic<bool>>(false);
  s.thread = std::thread([raw, finished] {
    raw->listen_after_bind();
    *finished = true;
  });
  // stop() only takes effect once the accept loop runs, so wait for it here.
  while (!raw->is_running() && !*finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void FakeBackend::start(int port) { start_server(*state_, std::make_unique<httplib::Server>(), port); }

void FakeBackend::start_tls(const std::string& cert_file, const std::string& key_file, int port) {
  auto server = std::make_unique<httplib::SSLServer>(cert_file.c_str(), key_file.c_str());
  // Checked before tls is set, so a certificate that cannot be loaded leaves the backend as it
  // was.
  if (!server->is_valid()) throw std::runtime_error("the fake backend could not load " + cert_file + " / " + key_file);
  // Set before the server starts, because url() and the issuer in the tokens take their scheme
  // from it.
  state_->tls = true;
  start_server(*state_, std::move(server), port);
}

// Does nothing when no server runs, so a call by hand followed by the destructor's is fine. The
// order counts: waiting requests are freed first, then the server is told to stop, then its thread
// is joined, and only then is the server destroyed.
void FakeBackend::stop() {
  State& s = *state_;
  if (!s.server) return;
  {
    // The lock is given back at the end of this block, before the join: requests that wake up need
    // it to finish.
    std::lock_guard lock(s.mu);
    s.stopping = true;  // frees held and delayed requests
    s.changed.notify_all();
  }
  s.server->stop();
  if (s.thread.joinable()) s.thread.join();
  s.server.reset();
}

int FakeBackend::port() const {
  std::lock_guard lock(state_->mu);
  return state_->port;
}

// Good only after a start, which is when the port becomes known; with port 0 each start may give
// another.
std::string FakeBackend::url() const {
  return std::string(state_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port());
}

BackendConfig FakeBackend::config() const {
  BackendConfig config;
  config.project = PROJECT;
  config.url = url();
  config.anon_key = ANON_KEY;
  return config;
}

void FakeBackend::set_confirm_email(bool on) {
  std::lock_guard lock(state_->mu);
  state_->confirm_email = on;
}

// Counts for tokens issued from now on; those already out keep the expiry they were signed with.
void FakeBackend::set_token_lifetime(int seconds) {
  std::lock_guard lock(state_->mu);
  state_->token_lifetime_s = seconds;
}

// For an address already known the account is overwritten and gets a new id, so refresh tokens
// issued to the old id no longer find a user.
std::string FakeBackend::create_user(const std::string& email, const std::string& password, bool confirmed) {
  std::lock_guard lock(state_->mu);
  User& user = state_->users_by_email[email];
  user.id = new_uuid();
  user.email = email;
  user.password = password;
  user.confirmed = confirmed;
  user.created_us = now_us();
  if (confirmed) user.confirmed_us = user.created_us;
  return user.id;
}

// Gives nothing both for an unknown address and when no code is waiting, for instance after the
// code was used to verify.
std::optional<std::string> FakeBackend::last_code(const std::string& email) const {
  std::lock_guard lock(state_->mu);
  auto it = state_->users_by_email.find(email);
  if (it == state_->users_by_email.end() || it->second.code.empty()) return std::nullopt;
  return it->second.code;
}

std::optional<std::string> FakeBackend::user_id(const std::string& email) const {
  std::lock_guard lock(state_->mu);
  auto it = state_->users_by_email.find(email);
  if (it == state_->users_by_email.end()) return std::nullopt;
  return it->second.id;
}

bool FakeBackend::user_exists(const std::string& email) const { return user_id(email).has_value(); }

// bearer() takes the earlier of the token's own expiry and this one, so 0 expires every access
// token issued so far. Refresh tokens are left alone, so a client can recover by refreshing.
void FakeBackend::expire_tokens() {
  std::lock_guard lock(state_->mu);
  for (auto& [token, grant] : state_->access_tokens) grant.expires_us = 0;
}

// No replacement is named, so the next refresh with a token that was still live counts as reuse
// and ends its session.
void FakeBackend::revoke_refresh_tokens() {
  std::lock_guard lock(state_->mu);
  for (auto& [token, grant] : state_->refresh_tokens) grant.revoked = true;
}

int FakeBackend::live_sessions(const std::string& email) const {
  std::lock_guard lock(state_->mu);
  auto user = state_->users_by_email.find(email);
  if (user == state_->users_by_email.end()) return 0;
  // A set of session ids, because rotation leaves several tokens for one session; a session counts
  // once, and only while one of its tokens is unrevoked and the session has not ended.
  std::set<std::string> live;
  for (const auto& [token, grant] : state_->refresh_tokens)
    if (grant.user_id == user->second.id && !grant.revoked && !state_->ended_sessions.count(grant.session_id))
      live.insert(grant.session_id);
  return static_cast<int>(live.size());
}

namespace {
// Stored rows with their time stamps in the server's form.
std::vector<Json> shown_rows(const std::map<std::string, StoredRow>& rows) {
  std::vector<Json> out;
  for (const auto& [uuid, row] : rows) {
    // A copy, so that the stamps are added as text to what the caller gets and not to the stored
    // row, which keeps them apart as microseconds.
    Json copy = row.values;
    copy["updated_at"] = format_instant_us(row.updated_us);
    copy["received_at"] = format_instant_us(row.received_us);
    out.push_back(std::move(copy));
  }
  return out;
}
}  // namespace

std::vector<Json> FakeBackend::rows() const {
  std::lock_guard lock(state_->mu);
  return shown_rows(state_->rows);
}

std::vector<Json> FakeBackend::rows(const std::string& table) const {
  std::lock_guard lock(state_->mu);
  auto found = state_->ledger_rows.find(table);
  return found == state_->ledger_rows.end() ? std::vector<Json>{} : shown_rows(found->second);
}

// Writes straight into the table, past the API and its checks, and replaces a row with the same
// uuid. Both exceptions come before the row is stored, so a refused row changes nothing.
void FakeBackend::put_row(const Json& row) {
  std::lock_guard lock(state_->mu);
  StoredRow stored;
  stored.values = Json::object();
  // Every known column gets a value, null when the row does not name it; keys that are not columns
  // are left out.
  for (const Column& column : SESSION_COLUMNS)
    stored.values[column.name] = row.contains(column.name) ? row[column.name] : Json(nullptr);
  if (stored.values["deleted"].is_null()) stored.values["deleted"] = false;  // anything else is kept as given
  stored.updated_us = stored.received_us = now_us();
  // Both stamps start as the present time, and each is replaced on its own if the row gives it as
  // a string, so a row can be written long ago and still have been received just now.
  for (auto [name, target] : {std::pair{"updated_at", &stored.updated_us}, std::pair{"received_at", &stored.received_us}}) {
    if (!row.contains(name) || !row[name].is_string()) continue;
    auto parsed = parse_instant_us(row[name].get<std::string>());
    if (!parsed) throw std::invalid_argument(std::string("put_row: unreadable ") + name);
    *target = *parsed;
  }
  if (!stored.values["uuid"].is_string() || !stored.values["user_id"].is_string())
    throw std::invalid_argument("put_row: uuid and user_id are required");
  state_->rows[stored.values["uuid"].get<std::string>()] = std::move(stored);
  ++state_->rows_written;
}

void FakeBackend::set_max_rows(int rows) {
  std::lock_guard lock(state_->mu);
  state_->max_rows = rows;
}

void FakeBackend::set_without_ledger(bool on) {
  std::lock_guard lock(state_->mu);
  state_->without_ledger = on;
}

void FakeBackend::set_without_rates(bool on) {
  std::lock_guard lock(state_->mu);
  state_->without_rates = on;
}

void FakeBackend::set_without_deals(bool on) {
  std::lock_guard lock(state_->mu);
  state_->without_deals = on;
}

void FakeBackend::set_without_details(bool on) {
  std::lock_guard lock(state_->mu);
  state_->without_details = on;
}

void FakeBackend::set_without_checks(bool on) {
  std::lock_guard lock(state_->mu);
  state_->without_checks = on;
}

void FakeBackend::set_without_row_security(bool on) {
  std::lock_guard lock(state_->mu);
  state_->without_row_security = on;
}

// Matches any method on the path, whereas fail_after() names one. The path is compared without the
// query.
void FakeBackend::fail_next(const std::string& path, int status, const std::string& body, int count,
                            const std::string& content_type) {
  std::lock_guard lock(state_->mu);
  state_->faults[path].push_back(Fault{status, body, content_type, count});
}

// Stays in force for each request to the path until it is set again; 0 turns it off.
void FakeBackend::set_delay(const std::string& path, std::chrono::milliseconds delay) {
  std::lock_guard lock(state_->mu);
  state_->delays[path] = delay;
}

// Adds to what is left, so two calls with a count of 1 drop two requests.
void FakeBackend::drop_next(const std::string& path, int count) {
  std::lock_guard lock(state_->mu);
  state_->drops[path] += count;
}

// Fills only what all four kinds share; the caller adds the status and body, or the length of the
// stall.
static LaterFault later_fault(const std::string& method, const std::string& path, int skip, LaterFault::Kind kind) {
  LaterFault fault;
  fault.method = method;
  fault.path = path;
  fault.skip = skip;
  fault.kind = kind;
  return fault;
}

void FakeBackend::fail_after(const std::string& method, const std::string& path, int skip, int status,
                            const std::string& body, const std::string& content_type) {
  std::lock_guard lock(state_->mu);
  LaterFault fault = later_fault(method, path, skip, LaterFault::Kind::Answer);
  fault.status = status;
  fault.body = body;
  fault.content_type = content_type;
  state_->later_faults.push_back(fault);
}

void FakeBackend::drop_after(const std::string& method, const std::string& path, int skip) {
  std::lock_guard lock(state_->mu);
  state_->later_faults.push_back(later_fault(method, path, skip, LaterFault::Kind::Drop));
}

void FakeBackend::stall_after(const std::string& method, const std::string& path, int skip,
                             std::chrono::milliseconds delay) {
  std::lock_guard lock(state_->mu);
  LaterFault fault = later_fault(method, path, skip, LaterFault::Kind::Stall);
  fault.stall = delay;
  state_->later_faults.push_back(fault);
}

// With a skip of 1 on GET, the first page of a pull goes through and the second is held until
// release_held(). The request is held before it reaches the API, so it sees the rows as they are
// after the release.
void FakeBackend::hold_after(const std::string& method, const std::string& path, int skip) {
  std::lock_guard lock(state_->mu);
  state_->later_faults.push_back(later_fault(method, path, skip, LaterFault::Kind::Hold));
}

// The work runs on the thread serving the request, without the lock and before the request is
// logged; the request goes on only when it returns.
void FakeBackend::before_request(const std::string& method, const std::string& path, int skip,
                                 std::function<void()> work) {
  std::lock_guard lock(state_->mu);
  state_->staged_work.push_back(StagedWork{method, path, skip, std::move(work)});
}

void FakeBackend::set_clock_offset(std::chrono::milliseconds offset) { set_clock_offset_us(offset.count() * 1000); }

void FakeBackend::set_shuffle_ties(bool on) {
  std::lock_guard lock(state_->mu);
  state_->shuffle_ties = on;
}

void FakeBackend::hold_next(const std::string& path) {
  std::lock_guard lock(state_->mu);
  state_->holds_requested[path] += 1;
}

// True at once when a request is already held, false when the limit passes without one.
bool FakeBackend::wait_until_held(std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mu);
  return state_->changed.wait_for(lock, limit, [&] { return state_->held_now > 0; });
}

// Frees the requests held right now; a hold asked for but not yet met stays in place for the
// request that meets it.
void FakeBackend::release_held() {
  std::lock_guard lock(state_->mu);
  ++state_->release_count;
  state_->changed.notify_all();
}

// A copy made under the lock, so the caller can walk it while further requests are logged.
std::vector<LoggedRequest> FakeBackend::requests() const {
  std::lock_guard lock(state_->mu);
  return state_->log;
}

// Compares the path without its query, so each page of a pull counts; the query itself is in the
// entry's target.
std::vector<LoggedRequest> FakeBackend::requests_to(const std::string& path) const {
  std::lock_guard lock(state_->mu);
  std::vector<LoggedRequest> out;
  for (const auto& entry : state_->log)
    if (entry.path == path) out.push_back(entry);
  return out;
}

void FakeBackend::clear_requests() {
  std::lock_guard lock(state_->mu);
  state_->log.clear();
}

// Takes the place of the listener set before; an empty function turns the calls off.
void FakeBackend::on_code_mailed(std::function<void(const std::string&, const std::string&)> listener) {
  std::lock_guard lock(state_->mu);
  state_->code_listener = std::move(listener);
}

}  // namespace varnio::fake
