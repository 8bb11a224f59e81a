#pragma once
// Inside of the fake backend, shared by its server, Auth API and data API parts.
#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "fake_backend.hpp"

namespace varnio::fake {

struct User {
  std::string id;
  std::string email;
  std::string password;
  bool confirmed = false;
  std::string code;  // the last code mailed, "" once used
  int64_t created_us = 0;
  int64_t confirmed_us = 0;
};

// What the fake remembers of an access token it issued: expire_tokens()
// shortens a token's life below the `exp` signed into it.
struct AccessGrant {
  std::string user_id;
  std::string session_id;
  int64_t expires_us = 0;
};

// A verified bearer token: whose it is and which sign-in session it belongs to.
struct Bearer {
  std::string user_id;
  std::string session_id;
};

struct RefreshGrant {
  std::string user_id;
  std::string session_id;
  bool revoked = false;
  std::string replaced_by;  // the refresh token issued in its place ("" until it is rotated)
};

struct StoredRow {
  Json values;  // every column in table order; the two time stamps kept separately
  int64_t updated_us = 0;
  int64_t received_us = 0;  // set by the server on every insert and accepted update
};

struct Fault {
  int status = 0;
  std::string body;
  std::string content_type;
  int remaining = 0;
};

// A fault for one request of one method, after `skip` others passed.
struct LaterFault {
  std::string method;
  std::string path;
  int skip = 0;
  enum class Kind { Answer, Drop, Stall, Hold } kind = Kind::Answer;
  int status = 0;
  std::string body;
  std::string content_type;
  std::chrono::milliseconds stall{0};
};

// Work to run before one request of one method, after `skip` others.
struct StagedWork {
  std::string method;
  std::string path;
  int skip = 0;
  std::function<void()> work;
};

// The table's columns, in order, and their kinds.
enum class ColumnKind { Text, Uuid, Time, Bool, Double, BigInt };
struct Column {
  const char* name;
  ColumnKind kind;
};
extern const std::vector<Column> SESSION_COLUMNS;
// Every column of the table as `state` has it, in table order.
std::vector<const Column*> table_columns(const FakeBackend::State& state);

// The fields among `columns`: every column but the bookkeeping (uuid,
// user_id, updated_at, deleted, received_at), in table order. A guard's tie
// order compares them in that order, as the migrations' guards do.
std::vector<const char*> field_columns(const std::vector<Column>& columns);

// The ledger's two tables as the server's migration creates them: their
// columns in table order and their value checks.
struct LedgerTable {
  const char* name;
  std::vector<Column> columns;
  std::optional<std::string> (*violated)(const StoredRow& row);
  // The switch of State that stands for a schema before the table's migration.
  bool FakeBackend::State::*missing_while;
};
const std::vector<LedgerTable>& ledger_tables();
// Pieces of the server's checks, shared by the tables.
bool finite_number(const Json& value);
// Three capital letters A to Z: a currency code's form.
bool currency_form(const std::string& text);
bool server_calendar_date(const std::string& text);
size_t server_char_length(const std::string& text);
// The tie order over `fields`, as tie_order has it over the sessions' fields.
int tie_order_by(const StoredRow& a, const StoredRow& b, const std::vector<const char*>& fields);

struct FakeBackend::State {
  mutable std::mutex mu;  // guards everything below
  std::condition_variable changed;

  // accounts
  bool confirm_email = true;
  int token_lifetime_s = 3600;
  std::map<std::string, User> users_by_email;
  std::map<std::string, AccessGrant> access_tokens;
  std::map<std::string, RefreshGrant> refresh_tokens;
  std::set<std::string> ended_sessions;  // signed out: their refresh tokens are dead
  std::function<void(const std::string&, const std::string&)> code_listener;

  // data
  std::map<std::string, StoredRow> rows;  // by uuid
  std::map<std::string, std::map<std::string, StoredRow>> ledger_rows;  // by table, then uuid
  // Counts every write to the rows of any table, so that what is worked out
  // from them (ReceivedOrder) knows when it is out of date.
  uint64_t rows_written = 0;
  // A table's rows by (received_at, uuid), the order of every pull: made
  // again when rows_written has moved on since.
  struct ReceivedOrder {
    uint64_t made_at = UINT64_MAX;
    std::vector<std::pair<int64_t, const std::map<std::string, StoredRow>::value_type*>> rows;
  };
  std::map<const void*, ReceivedOrder> received_order;  // by table
  int max_rows = 0;                       // the data API's row cap per answer; 0: none
  bool without_details = false;           // the table before game, start_time, expenses, notes
  bool without_checks = false;            // the table before its value checks
  bool without_row_security = false;      // refusals of a check name the failing row
  bool without_ledger = false;            // the schema before the ledger's tables
  bool without_rates = false;             // the schema before the rates table
  bool without_deals = false;             // the schema before the deals' tables

  // faults and log
  std::map<std::string, std::vector<Fault>> faults;
  std::map<std::string, std::chrono::milliseconds> delays;
  std::map<std::string, int> drops;
  std::vector<LaterFault> later_faults;
  std::vector<StagedWork> staged_work;
  bool shuffle_ties = false;
  std::map<std::string, int> holds_requested;
  int held_now = 0;
  uint64_t release_count = 0;
  bool stopping = false;
  std::vector<LoggedRequest> log;

  // server
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = 0;
  bool tls = false;

  const User* user_by_id(const std::string& id) const;
  // The caller from "Authorization: Bearer <access token>", or an error
  // answer written into `res` in the shape of the data API or the Auth API
  // (which also refuses a token whose session has ended). Call with `mu` held.
  std::optional<Bearer> bearer(const httplib::Request& req, httplib::Response& res, bool data_api);
  // Issues a new pair; with `refresh_token`, a new access token beside that
  // refresh token, which stays as it is.
  Json token_answer(const User& user, const std::string& session_id, const std::string& refresh_token = "");
  void mail_code(User& user);
};

// The name of the first check constraint of the table that `row` violates.
std::optional<std::string> violated_check(const StoredRow& row);
// The guard's order for two versions with the same updated_at: <0 when `a`
// loses, 0 for equal contents, >0 when `a` wins.
int tie_order(const StoredRow& a, const StoredRow& b);
// The fields that order compares, in order: field_columns(SESSION_COLUMNS).
const std::vector<const char*>& session_tie_fields();

std::string bearer_token(const httplib::Request& req);  // "" when absent
void send_json(httplib::Response& res, int status, const Json& body);
// Auth API and data API, called with the request already logged and past
// the fault switches. They take `state.mu` themselves.
void handle_auth(FakeBackend::State& state, const httplib::Request& req, httplib::Response& res);
void handle_data(FakeBackend::State& state, const httplib::Request& req, httplib::Response& res);

}  // namespace varnio::fake
