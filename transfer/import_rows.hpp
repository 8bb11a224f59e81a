#pragma once
// The rows of the database and own-CSV imports: raw rows read from a file are
// checked one by one and the valid ones go through the insert step of every
// import (import_insert.hpp).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "store/record_fields.hpp"
#include "store/records.hpp"
#include "transfer/import_insert.hpp"

namespace varnio {

// The fields an import can fill are the record fields (RECORD_FIELDS), by
// their positions there (FIELD_TYPE, ...).
using ImportField = RecordFieldIndex;

// Unvalidated values by field (indexed like RECORD_FIELDS); an empty slot is an
// absent field. Values from a CSV file are text; from a database, whatever
// the source holds (integer, real, text, null; a blob arrives as binary).
struct RawRow {
  std::array<std::optional<Json>, RECORD_FIELDS.size()> fields;
};

// A record ready to store. `field_size_too_large` marks a field size whose
// integer lies outside the signed 64-bit range: it cannot be stored.
struct ImportRecord : RecordValues {
  bool field_size_too_large = false;
};

// Stops an import: a field size beyond what an SQLite integer can hold.
class IntegerTooLarge : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

// A number cut toward zero, when an SQLite integer (signed 64 bits) holds
// it: a file's "180.0" is the whole number 180.
std::optional<int64_t> whole_part(double value);

// Not null, and its text form trimmed is not empty.
bool present(const Json& v);

// The record for one raw row, or nothing when the row is invalid: the row's
// values as the reading rule of the page's writes takes them (record_values;
// a wallet by its name), and that rule decides. Never throws.
std::optional<ImportRecord> normalize_row(const RawRow& row);

// Inserts every valid row through insert_records: an "import" safety copy, one
// transaction with one commit, `nudge("import")` after the commit when at least
// one row went in. Failures after the safety copy (engine errors, a field size
// that is too large) propagate and leave nothing of the import behind.
ImportCounts insert_rows(const std::string& db_file, const std::vector<RawRow>& rows,
                          const std::function<void(const std::string&)>& nudge, const ImportOptions& options = {});

// Fills `row` with the next raw row and returns true, or returns false at the
// end. It must let go of any lock on its file by the time it returns false:
// the insert commits only after that.
using RowSource = std::function<bool(RawRow& row)>;

// The same, with rows taken one at a time from `next` while they are inserted,
// so that no more than one row is held in memory. Whatever `next` throws
// stops the import like any other failure.
ImportCounts insert_rows(const std::string& db_file, const RowSource& next,
                          const std::function<void(const std::string&)>& nudge, const ImportOptions& options = {});

// {"ok": true, "imported": n, "skipped": m, "duplicates": d, "wallets_created": w}
Json import_result(const ImportCounts& counts);
// {"ok": false, "error": message}
Json import_failure(const std::string& message);

}  // namespace varnio
