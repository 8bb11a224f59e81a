#include "transfer/csv_reader.hpp"

namespace varnio {

namespace {
enum class State {
  StartRecord,  // nothing of the current record read yet
  StartField,   // just after a comma
  InField,      // inside an unquoted cell
  InQuoted,     // inside a quoted cell
  QuoteInQuoted // a quote seen inside a quoted cell: closing, or the first of a pair
};
}  // namespace

CsvRecordReader::CsvRecordReader(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {}

bool CsvRecordReader::next(CsvRecord& record) {
  record.clear();
  std::string cell;
  State state = State::StartRecord;
  auto end_cell = [&] {
    record.push_back(std::move(cell));
    cell.clear();
  };

  const std::string_view text = text_;
  const char delimiter = delimiter_;
  const size_t n = text.size();
  for (size_t& i = at_; i < n;) {
    const char c = text[i++];
    const bool line_end = c == '\n' || c == '\r';
    // CR LF is one line end (outside quoted cells, where both are kept as text).
    auto skip_crlf = [&] {
      if (c == '\r' && i < n && text[i] == '\n') ++i;
    };

    switch (state) {
      case State::StartRecord:
        if (line_end) {
          skip_crlf();
          return true;  // a blank line: a record without cells
        }
        [[fallthrough]];
      case State::StartField:
        if (line_end) {
          end_cell();
          skip_crlf();
          return true;
        } else if (c == '"') {
          state = State::InQuoted;
        } else if (c == delimiter) {
          end_cell();
          state = State::StartField;
        } else {
          cell += c;
          state = State::InField;
        }
        break;
      case State::InField:
        if (line_end) {
          end_cell();
          skip_crlf();
          return true;
        } else if (c == delimiter) {
          end_cell();
          state = State::StartField;
        } else {
          cell += c;
        }
        break;
      case State::InQuoted:
        if (c == '"') {
          state = State::QuoteInQuoted;
        } else {
          cell += c;
        }
        break;
      case State::QuoteInQuoted:
        if (c == '"') {
          cell += '"';
          state = State::InQuoted;
        } else if (c == delimiter) {
          end_cell();
          state = State::StartField;
        } else if (line_end) {
          end_cell();
          skip_crlf();
          return true;
        } else {
          cell += c;
          state = State::InField;
        }
        break;
    }
  }
  // The last line needs no line end; an open quoted cell ends with the text.
  if (state == State::StartRecord) return false;
  end_cell();
  return true;
}

std::vector<CsvRecord> read_csv(std::string_view text, char delimiter) {
  std::vector<CsvRecord> records;
  CsvRecordReader reader(text, delimiter);
  for (CsvRecord record; reader.next(record);) records.push_back(std::move(record));
  return records;
}

}  // namespace varnio
