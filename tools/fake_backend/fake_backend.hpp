#pragma once
// An in-memory stand-in for the hosted backend: the Auth API and the data API
// subset the program relies on, served on 127.0.0.1, with switches for faults
// and a log of the requests it received. Tests run it in-process:
//
//   FakeBackend fb;
//   fb.start();
//   Auth auth(fb.config(), dir / "auth.json");
//   auth.sign_up("a@b.c", "pw");            // needs_code
//   auth.verify_code("a@b.c", *fb.last_code("a@b.c"));
//
// Fault paths are request paths without the query, e.g. "/auth/v1/token",
// "/rest/v1/sessions", "/rest/v1/rpc/delete_my_data".
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/backend_config.hpp"
#include "base/json.hpp"

namespace varnio::fake {

struct LoggedRequest {
  std::string method;
  std::string path;    // without the query
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  bool has_header(const std::string& name) const;  // name compared without case
  std::string header(const std::string& name) const;  // "" when absent
};

// A table of the fake's data API as the fake writes it out (from
// supabase/migrations/, not from the program's descriptions): its columns in
// table order and the fields its guard's tie order compares, in order (the
// columns beside the bookkeeping, as the migrations' guards compare them).
struct ServerTable {
  std::string name;
  std::vector<std::string> columns;
  std::vector<std::string> tie_fields;
};
// Every table of the fake's schema at its newest (the sessions with every
// column, the ledger's tables).
std::vector<ServerTable> server_tables();

class FakeBackend {
 public:
  static constexpr const char* ANON_KEY = "fake-anon-key";
  static constexpr const char* PROJECT = "fakeproject";

  FakeBackend();
  ~FakeBackend();  // stops the server, releasing held requests
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;

  // Listens on 127.0.0.1:`port` (0: a free port) until stop(). Throws when
  // the port cannot be bound or the certificate files cannot be used.
  void start(int port = 0);
  void start_tls(const std::string& cert_file, const std::string& key_file, int port = 0);
  void stop();
  int port() const;
  std::string url() const;  // "http://127.0.0.1:<port>" or https
  // Settings that point the program at this server (default time-outs).
  BackendConfig config() const;

  // --- accounts ---
  // On (the default): sign-up answers without tokens and mails a code.
  void set_confirm_email(bool on);
  // expires_in of the tokens issued from now on (default 3600 seconds).
  void set_token_lifetime(int seconds);
  // Creates an account directly; returns its id.
  std::string create_user(const std::string& email, const std::string& password, bool confirmed = true);
  std::optional<std::string> last_code(const std::string& email) const;
  std::optional<std::string> user_id(const std::string& email) const;
  bool user_exists(const std::string& email) const;
  // Every access token issued so far is refused from now on ("JWT expired",
  // PGRST303), as if its `exp` had passed.
  void expire_tokens();
  // Every refresh token issued so far is refused from now on.
  void revoke_refresh_tokens();
  // Sign-in sessions of the account that a refresh token can still continue.
  int live_sessions(const std::string& email) const;

  // --- data ---
  // Every stored row of every account, columns in table order, time stamps
  // in the server's "+00:00" form.
  std::vector<Json> rows() const;
  // The same for one of the ledger's tables ("wallets", "ledger_entries").
  std::vector<Json> rows(const std::string& table) const;
  // Stores a row as if some device had pushed it, past the schema's guard
  // and checks (so it also stages rows a server without them may hold);
  // needs `uuid` and `user_id`, `updated_at` and `received_at` in any ISO
  // 8601 form (now when absent). Values are kept as given, `deleted` too
  // (false when absent or null).
  void put_row(const Json& row);
  // The data API's "Max rows" setting: no answer holds more rows than this,
  // whatever limit the request asks for (0, the default: no cap).
  void set_max_rows(int rows);
  // On: the table is as a server without the latest migration has it, with
  // no game, start_time, expenses or notes columns; a select or a write that
  // names one of them is refused as PostgREST refuses an unknown column.
  void set_without_details(bool on);
  // On: the table is as a server without the value checks has it (any
  // length, any date text, negative amounts...), as older projects are.
  void set_without_checks(bool on);
  // The server's clock runs `offset` from this computer's (every stamp it
  // writes, its checks, its Date header); 0 puts it back. One clock for every
  // fake backend of the process: a test that moves it puts it back.
  void set_clock_offset(std::chrono::milliseconds offset);
  // On: a check's refusal names the failing row, "Failing row contains
  // (<every value in table order>)." in its details, as PostgreSQL words it
  // for a table without row security (a project whose owner turned it off).
  // Off (the default), as under row security: details null. The fake's own
  // rules of who may read and write what stay as they are.
  void set_without_row_security(bool on);
  // On: the schema is as a server without the ledger's migration has it: no
  // wallets or ledger_entries tables (a request to one is answered 404
  // PGRST205, as PostgREST answers it).
  void set_without_ledger(bool on);
  // On: no rates table, as a server without the rates' migration has it.
  void set_without_rates(bool on);
  // On: no deals or deal_entries tables, as a server without their migration has it.
  void set_without_deals(bool on);

  // --- faults ---
  // The next `count` requests to `path` get this answer instead (any status,
  // 2xx included, so it also serves canned answers).
  void fail_next(const std::string& path, int status, const std::string& body, int count = 1,
                 const std::string& content_type = "application/json");
  // Every request to `path` waits this long before it is answered (0 clears).
  void set_delay(const std::string& path, std::chrono::milliseconds delay);
  // The next `count` requests to `path` get headers, then a closed connection.
  void drop_next(const std::string& path, int count = 1);
  // Like fail_next, drop_next and set_delay, but only for one `method` on
  // `path`, and only after `skip` such requests were served normally: e.g.
  // the second of three pushes fails, or the connection drops on the second
  // page of a pull. One request each; a stalled request is then served.
  void fail_after(const std::string& method, const std::string& path, int skip, int status, const std::string& body,
                  const std::string& content_type = "application/json");
  void drop_after(const std::string& method, const std::string& path, int skip);
  void stall_after(const std::string& method, const std::string& path, int skip, std::chrono::milliseconds delay);
  // Like hold_next, for one `method` request to `path` after `skip` others.
  void hold_after(const std::string& method, const std::string& path, int skip);
  // Runs `work` (on the server's thread, before anything else is done with
  // the request) when the request of `method` to `path` after `skip` others
  // arrives: e.g. another device's write between two pages of a pull, or
  // between a pull and a push. Once.
  void before_request(const std::string& method, const std::string& path, int skip, std::function<void()> work);
  // On: rows that the requested order leaves tied come in a random order that
  // changes from request to request, as a real database may give them.
  void set_shuffle_ties(bool on);
  // The next request to `path` waits until release_held(); wait_until_held()
  // returns once it is waiting (false after `limit`).
  void hold_next(const std::string& path);
  bool wait_until_held(std::chrono::milliseconds limit = std::chrono::seconds(10));
  void release_held();

  // --- request log ---
  std::vector<LoggedRequest> requests() const;
  std::vector<LoggedRequest> requests_to(const std::string& path) const;
  void clear_requests();

  // Lines such as "code a@b.c 123456" are passed here when a code is mailed
  // (the stand-alone server prints them).
  void on_code_mailed(std::function<void(const std::string& email, const std::string& code)> listener);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace varnio::fake
