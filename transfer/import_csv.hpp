#pragma once
#include <functional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "transfer/import_rows.hpp"

namespace varnio {

// The raw rows of CSV text (a leading byte-order mark already removed): the
// first record is the header, even when it is empty; blank lines after it are
// not rows; every other record is a row, even when no cell fills a field.
std::vector<RawRow> csv_raw_rows(std::string_view text);

// The text of the CSV file at `path`: every byte read, checked as UTF-8, a
// leading byte-order mark removed. Throws with the import's own messages.
std::string read_csv_file_text(const std::string& path);

// Imports the CSV file at `path` into the database at `db_file`. Returns the
// import's result object; every failure gives its own message. Never throws.
Json import_from_csv(const std::string& db_file, const std::string& path,
                     const std::function<void(const std::string&)>& nudge);

}  // namespace varnio
