#include "store/db.hpp"

#include <cctype>

#include "base/errors.hpp"

namespace varnio {

namespace {
// 256 MiB of the file mapped at most: a log of a million sessions fits.
constexpr const char* MAP_THE_FILE = "PRAGMA mmap_size=268435456";
}  // namespace

bool is_write_statement(std::string_view sql) {
  size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
  return word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "REPLACE";
}

Connection::Connection(const std::string& path, int busy_timeout_ms, bool read_only, bool uri) {
  int flags = read_only ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (uri) flags |= SQLITE_OPEN_URI;
  flags |= SQLITE_OPEN_NOMUTEX;  // one connection is only ever used on one thread
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw DbError(message, rc);
  }
  sqlite3_extended_result_codes(db_, 0);
  sqlite3_busy_timeout(db_, busy_timeout_ms);
  // The program's own log is read through a memory map: the walks in date
  // order look rows up all over the file, and through the map a look-up is
  // a memory read instead of a system call. Files opened read-only or by URI
  // (another program's database being imported) are read the ordinary way.
  if (!read_only && !uri) sqlite3_exec(db_, MAP_THE_FILE, nullptr, nullptr, nullptr);
}

Connection::~Connection() {
  if (!db_) return;
  if (in_transaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db_);
}

void Connection::fail(int code) const { throw DbError(sqlite3_errmsg(db_), code); }

void Connection::check(int code) const {
  if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE) fail(code);
}

bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

int64_t Connection::changes() const { return sqlite3_changes64(db_); }

void Connection::begin_if_needed() {
  if (!in_transaction()) check(sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr));
}

void Connection::exec(std::string_view sql) {
  // Statement by statement, so that writes open the implicit transaction.
  const char* tail = sql.data();
  const char* end = sql.data() + sql.size();
  while (tail < end) {
    sqlite3_stmt* raw = nullptr;
    const char* next = nullptr;
    int rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &raw, &next);
    if (rc != SQLITE_OK) fail(rc);
    if (!raw) break;  // only white space or comments left
    if (is_write_statement(std::string_view(tail, next - tail))) begin_if_needed();
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
      sqlite3_finalize(raw);
      fail(rc);
    }
    sqlite3_finalize(raw);
    tail = next;
  }
}

void Connection::commit() {
  if (in_transaction()) check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr));
}

void Connection::rollback() {
  if (in_transaction()) check(sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr));
}

Statement::Statement(Connection& conn, std::string_view sql) : conn_(&conn) {
  int rc = sqlite3_prepare_v2(conn.handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) conn.fail(rc);
  opens_transaction_ = is_write_statement(sql);
}

Statement::Statement(Statement&& other) noexcept
    : conn_(other.conn_), stmt_(other.stmt_), opens_transaction_(other.opens_transaction_), started_(other.started_) {
  other.stmt_ = nullptr;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, std::nullptr_t) {
  conn_->check(sqlite3_bind_null(stmt_, index));
  return *this;
}
Statement& Statement::bind(int index, int64_t value) {
  conn_->check(sqlite3_bind_int64(stmt_, index, value));
  return *this;
}
Statement& Statement::bind(int index, double value) {
  conn_->check(sqlite3_bind_double(stmt_, index, value));
  return *this;
}
Statement& Statement::bind(int index, std::string_view value) {
  conn_->check(sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}
Statement& Statement::bind(int index, const std::optional<double>& value) {
  return value ? bind(index, *value) : bind(index, nullptr);
}
Statement& Statement::bind(int index, const std::optional<int64_t>& value) {
  return value ? bind(index, *value) : bind(index, nullptr);
}
Statement& Statement::bind(int index, const std::optional<std::string>& value) {
  return value ? bind(index, std::string_view(*value)) : bind(index, nullptr);
}

Statement& Statement::bind_json(int index, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return bind(index, nullptr);
    case Json::value_t::boolean:
      return bind(index, static_cast<int64_t>(value.get<bool>() ? 1 : 0));
    case Json::value_t::number_integer:
      return bind(index, value.get<int64_t>());
    case Json::value_t::number_unsigned: {
      auto u = value.get<uint64_t>();
      if (u > static_cast<uint64_t>(INT64_MAX)) return bind(index, static_cast<double>(u));
      return bind(index, static_cast<int64_t>(u));
    }
    case Json::value_t::number_float:
      return bind(index, value.get<double>());
    case Json::value_t::string:
      return bind(index, std::string_view(value.get_ref<const std::string&>()));
    default:
      throw ValidationError("A list or an object cannot be used as a value here.");
  }
}

bool Statement::step() {
  if (!started_ && opens_transaction_) conn_->begin_if_needed();
  started_ = true;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  conn_->fail(rc);
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  started_ = false;
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }
int Statement::column_type(int col) const { return sqlite3_column_type(stmt_, col); }
int64_t Statement::int64(int col) const { return sqlite3_column_int64(stmt_, col); }
double Statement::real(int col) const { return sqlite3_column_double(stmt_, col); }

std::string Statement::text(int col) const {
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  int n = sqlite3_column_bytes(stmt_, col);
  return p ? std::string(p, n) : std::string();
}

std::string_view Statement::text_view(int col) const {
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string_view();
}

std::optional<std::string> Statement::opt_text(int col) const {
  if (is_null(col)) return std::nullopt;
  return text(col);
}


Json Statement::json(int col) const {
  switch (column_type(col)) {
    case SQLITE_INTEGER:
      return int64(col);
    case SQLITE_FLOAT:
      return real(col);
    case SQLITE_TEXT:
      return text(col);
    case SQLITE_BLOB: {
      auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
      return std::string(p ? p : "", sqlite3_column_bytes(stmt_, col));
    }
    default:
      return nullptr;
  }
}

}  // namespace varnio
