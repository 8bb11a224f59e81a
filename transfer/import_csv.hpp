#pragma once
#include <functional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "transfer/csv_reader.hpp"
#include "transfer/import_header.hpp"
#include "transfer/import_rows.hpp"

namespace varnio {

// The raw rows of CSV text (a leading byte-order mark already removed), one at
// a time: the first record is the header, even when it is empty; blank lines
// after it are not rows; every other record is a row, even when no cell fills
// a field. Cells are read as the export writes them (the quote that guards a
// formula-like text removed). The text must outlive the reader.
class CsvRawRowReader {
 public:
  explicit CsvRawRowReader(std::string_view text);
  bool next(RawRow& row);

 private:
  CsvRecordReader records_;
  FieldSources sources_{};
  CsvRecord cells_;
};

// The text of the CSV file at `path`: every byte read, checked as UTF-8 and
// for zero bytes (a file with one is not text, however valid its UTF-8), a
// leading byte-order mark removed. Throws with the import's own messages;
// every CSV import reads its file through here.
std::string read_csv_file_text(const std::string& path);

// Imports the CSV file at `path` into the database at `db_file`. Returns the
// import's result object; every failure gives its own message. Never throws.
Json import_from_csv(const std::string& db_file, const std::string& path,
                     const std::function<void(const std::string&)>& nudge, const ImportOptions& options = {});

}  // namespace varnio
