#pragma once
// Our own CSV reader for the import. It never reports a format error:
//  - records end at LF, CR LF or CR; cells are separated by commas (or by the
//    delimiter given: the mapped import also reads semicolons and tabs);
//  - a cell is quoted only when its very first character is a double quote;
//    it then runs to the next quote that is not doubled, "" stands for one
//    quote, and commas and line ends inside it belong to the value;
//  - characters between a closing quote and the next comma or line end are
//    appended to the value; a quote inside an unquoted cell is ordinary;
//  - a quoted cell still open at the end of the text takes everything up to the end;
//  - nothing is trimmed ( ` "a"` is an unquoted cell holding a space and quotes).
// A line with no characters before its line end comes back as a record with
// no cells, so that the caller can tell a blank first line (an empty header)
// from the blank lines between data records, which it skips.
#include <string>
#include <string_view>
#include <vector>

namespace varnio {

using CsvRecord = std::vector<std::string>;

// Every record of `text`.
std::vector<CsvRecord> read_csv(std::string_view text, char delimiter = ',');

// The same records one at a time, so that an import holds one record rather
// than all of them. The text must outlive the reader.
class CsvRecordReader {
 public:
  explicit CsvRecordReader(std::string_view text, char delimiter = ',');
  // Fills `record` with the next record and returns true, or returns false
  // at the end of the text.
  bool next(CsvRecord& record);

 private:
  std::string_view text_;
  char delimiter_;
  size_t at_ = 0;
};

}  // namespace varnio
