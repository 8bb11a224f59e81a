#include "transfer/import_db.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "base/errors.hpp"
#include "store/db.hpp"
#include "store/safety_copy.hpp"
#include "transfer/import_rows.hpp"
#include "transfer/import_source.hpp"
#include "store/sqlite_uri.hpp"
#include "transfer/import_db_seam.hpp"

namespace varnio {

namespace test_seam {
std::function<void(int64_t)> source_row_read;
}  // namespace test_seam

namespace {

// A failure of the source file, as opposed to one of the local database.
class SourceFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string too_large_value(const ImportLimits& limits) {
  return "That file holds a value larger than an import accepts (" + std::to_string(limits.max_value_bytes) +
         " bytes).";
}

constexpr const char* TAKES_TOO_LONG = "Reading that file's sessions table takes too long; nothing was imported.";
constexpr const char* NOT_A_TABLE = "The 'sessions' of that file is not a table; only a table can be imported.";

// The engine's steps between two calls of the progress handler.
constexpr int PROGRESS_INTERVAL = 1000;

// The source file, opened read-only with limits that a crafted file cannot
// talk its way past: no single value above the length limit, no more engine
// steps than the step limit in all.
class SourceReader {
 public:
  SourceReader(const std::string& path, const ImportLimits& limits)
      : limits_(limits), conn_(sqlite_file_uri(path, "ro"), SOURCE_LOCK_WAIT_MS, true, true) {
    sqlite3_limit(conn_.handle(), SQLITE_LIMIT_LENGTH,
                  static_cast<int>(std::min<int64_t>(limits.max_value_bytes, INT32_MAX)));
    sqlite3_progress_handler(conn_.handle(), PROGRESS_INTERVAL, &SourceReader::count_steps, this);
  }

  // Prepares the query over the source's `sessions` table; false when the
  // file has no such table.
  bool open_table() {
    {
      // Only a real table: a view (or a virtual table) can compute rows
      // without end from a file of a few kilobytes.
      Statement kind = conn_.prepare("SELECT type, sql FROM main.sqlite_master WHERE name='sessions' COLLATE NOCASE");
      if (!kind.step()) return false;
      std::string sql = kind.opt_text(1).value_or("");
      if (kind.text(0) != "table" || sql.compare(0, 14, "CREATE VIRTUAL") == 0) throw SourceFailure(NOT_A_TABLE);
    }
    std::vector<std::string> source_columns;
    {
      Statement info = conn_.prepare("PRAGMA main.table_info(sessions)");
      while (info.step()) source_columns.push_back(info.text(1));
    }
    if (source_columns.empty()) return false;

    // Only columns named exactly (same case) like one of the record fields
    // count; a file of an older version simply lacks the later ones.
    std::string select;
    for (size_t f = 0; f < RECORD_FIELDS.size(); ++f) {
      for (const std::string& column : source_columns) {
        if (column == RECORD_FIELDS[f].name) {
          fields_.push_back(f);
          select += (select.empty() ? "" : ",") +
                    (f == FIELD_WALLET ? wallet_name_column() : "\"" + column + "\"");
          break;
        }
      }
    }
    // Nothing to select: no usable table, worded like any other source error.
    if (fields_.empty()) throw DbError("The sessions table has none of the import columns.", SQLITE_ERROR);
    query_.emplace(conn_.prepare("SELECT " + select + " FROM main.sessions"));
    return true;
  }

  // The next row; at the end the query is reset, which releases the file's
  // read lock before the import commits (the source may be this very database).
  bool next(RawRow& row) {
    if (!query_->step()) {
      query_->reset();
      return false;
    }
    for (size_t i = 0; i < fields_.size(); ++i) {
      int col = static_cast<int>(i);
      if (query_->column_type(col) == SQLITE_BLOB) {
        // A blob is neither text nor a number: kept as binary, it makes the row invalid.
        std::string bytes = query_->text(col);
        row.fields[fields_[i]] = Json::binary(std::vector<uint8_t>(bytes.begin(), bytes.end()));
      } else {
        row.fields[fields_[i]] = query_->json(col);
      }
    }
    return true;
  }

  // The wording for an engine failure of the source.
  std::string describe(const DbError& e) const {
    if (out_of_steps_) return TAKES_TOO_LONG;
    if (e.code() == SQLITE_TOOBIG) return too_large_value(limits_);
    return NOT_A_DATABASE;
  }

 private:
  // A record of another log names its wallet by that log's uuid, which means
  // nothing here: the import takes the wallet's name from the file's own
  // wallets (see import_wallets.hpp), and no wallet when the file has none.
  std::string wallet_name_column() {
    Statement kind = conn_.prepare("SELECT type FROM main.sqlite_master WHERE name='wallets' COLLATE NOCASE");
    if (!kind.step() || kind.text(0) != "table") return "NULL";
    kind.reset();
    int needed = 0;
    Statement info = conn_.prepare("PRAGMA main.table_info(wallets)");
    while (info.step()) {
      std::string column = info.text(1);
      needed += column == "uuid" || column == "name" || column == "deleted";
    }
    if (needed != 3) return "NULL";
    return "(SELECT w.name FROM main.wallets w WHERE w.uuid=main.sessions.wallet AND w.deleted=0 LIMIT 1)";
  }

  static int count_steps(void* self) {
    auto* reader = static_cast<SourceReader*>(self);
    reader->steps_ += PROGRESS_INTERVAL;
    if (reader->steps_ <= reader->limits_.max_steps) return 0;
    reader->out_of_steps_ = true;
    return 1;  // interrupts the statement
  }

  ImportLimits limits_;
  Connection conn_;
  std::vector<size_t> fields_;
  std::optional<Statement> query_;
  int64_t steps_ = 0;
  bool out_of_steps_ = false;
};

// Whether `path` names the database at `db_file`: the same file (a hard link
// or a link to it included) or, should either not be there to look at, the
// same path once links are resolved.
bool is_live_database(const std::string& path, const std::string& db_file) {
  struct stat source {}, live {};
  if (::stat(path.c_str(), &source) == 0 && ::stat(db_file.c_str(), &live) == 0)
    return source.st_dev == live.st_dev && source.st_ino == live.st_ino;
  std::error_code ec1, ec2;
  auto a = std::filesystem::weakly_canonical(path, ec1), b = std::filesystem::weakly_canonical(db_file, ec2);
  return !ec1 && !ec2 && a == b;
}

// A snapshot of the live database, removed when the import is over.
struct Snapshot {
  std::string path;
  ~Snapshot() {
    if (!path.empty()) ::unlink(path.c_str());
  }
};

}  // namespace

Json import_from_db(const std::string& db_file, const std::string& path,
                    const std::function<void(const std::string&)>& nudge, const ImportLimits& limits,
                    const ImportOptions& options) {
  Snapshot snapshot;  // outlives the reader of it
  std::unique_ptr<SourceReader> source;
  try {
    check_import_source(path);
    // Importing the database into itself reads a snapshot instead: the read of
    // the file itself would keep its shared lock through every row, and the
    // insert, writing to the same file, would wait on it at each spill of its
    // cache (minutes for a few thousand rows, with every save of the program
    // locked out meanwhile).
    std::string read_from = path;
    if (is_live_database(path, db_file)) {
      try {
        snapshot.path = snapshot_copy(db_file);
      } catch (const std::exception& e) {
        return import_failure(std::string("The database could not be copied to import it into itself: ") +
                              e.what());
      }
      read_from = snapshot.path;
    }
    source = std::make_unique<SourceReader>(read_from, limits);
    if (!source->open_table()) return import_failure(NO_SESSIONS_TABLE);
  } catch (const DbError& e) {
    return import_failure(source ? source->describe(e) : NOT_A_DATABASE);
  } catch (const std::exception& e) {
    return import_failure(e.what());
  }

  // Rows go from the source into the insert one at a time. Failures of the
  // local database (or a field size that cannot be stored) keep their own
  // message: the chosen file was fine.
  try {
    int64_t rows_read = 0;
    RowSource next = [&](RawRow& row) {
      try {
        bool more = source->next(row);
        if (more && test_seam::source_row_read) test_seam::source_row_read(++rows_read);
        return more;
      } catch (const DbError& e) {
        throw SourceFailure(source->describe(e));
      }
    };
    return import_result(insert_rows(db_file, next, nudge, options));
  } catch (const std::exception& e) {
    return import_failure(e.what());
  }
}

}  // namespace varnio
