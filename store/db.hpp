#pragma once
// A thin RAII layer over the SQLite C API with the connection behaviour the
// whole program relies on:
//  - a new connection per operation, 10 s busy timeout;
//  - reads and schema statements run in autocommit mode and take no lasting lock;
//  - the first INSERT/UPDATE/DELETE/REPLACE opens a deferred transaction that
//    lasts until commit(); rollback() or destruction discards it.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace varnio {

constexpr int BUSY_TIMEOUT_MS = 10000;

class Connection;

class Statement {
 public:
  Statement(Connection& conn, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept;

  Statement& bind(int index, std::nullptr_t);
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const std::optional<double>& value);
  Statement& bind(int index, const std::optional<int64_t>& value);
  Statement& bind(int index, const std::optional<std::string>& value);
  // Binds a JSON scalar by its type; arrays and objects cannot be bound.
  Statement& bind_json(int index, const Json& value);

  // Runs one step; true while a row is available.
  bool step();
  // Steps to completion, for statements that return no rows.
  void run();
  void reset();

  int column_count() const;
  int column_type(int col) const;
  bool is_null(int col) const { return column_type(col) == SQLITE_NULL; }
  int64_t int64(int col) const;
  double real(int col) const;
  std::string text(int col) const;
  std::optional<std::string> opt_text(int col) const;
  // The cell's text without a copy, valid until the next step or reset.
  std::string_view text_view(int col) const;
  // The cell as JSON: integer, number, text or null, as the engine holds it.
  Json json(int col) const;

 private:
  Connection* conn_;
  sqlite3_stmt* stmt_ = nullptr;
  bool opens_transaction_ = false;
  bool started_ = false;
};

class Connection {
 public:
  // Opens `path` read-write (created when missing). `uri` allows "file:" names,
  // `read_only` opens without write access.
  explicit Connection(const std::string& path, int busy_timeout_ms = BUSY_TIMEOUT_MS,
                      bool read_only = false, bool uri = false);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs statements that bind nothing (schema, pragmas). Write statements
  // among them still open the implicit transaction.
  void exec(std::string_view sql);
  Statement prepare(std::string_view sql) { return Statement(*this, sql); }

  void commit();
  void rollback();
  bool in_transaction() const;
  int64_t changes() const;
  sqlite3* handle() const { return db_; }

  // Throws DbError with the engine's message for a failed call.
  [[noreturn]] void fail(int code) const;
  void check(int code) const;
  void begin_if_needed();

 private:
  sqlite3* db_ = nullptr;
};

// True for statements that start the implicit write transaction.
bool is_write_statement(std::string_view sql);

// A new connection to the program's database, with the usual behaviour.
inline Connection get_conn(const std::string& db_file) { return Connection(db_file); }

}  // namespace varnio
