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

std::vector<CsvRecord> read_csv(std::string_view text, char delimiter) {
  std::vector<CsvRecord> records;
  CsvRecord record;
  std::string cell;
  State state = State::StartRecord;

  auto end_cell = [&] {
    record.push_back(std::move(cell));
    cell.clear();
  };
  auto end_record = [&] {
    records.push_back(std::move(record));
    record.clear();
    state = State::StartRecord;
  };

  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    const bool line_end = c == '\n' || c == '\r';
    // CR LF is one line end (outside quoted cells, where both are kept as text).
    auto skip_crlf = [&] {
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    };

    switch (state) {
      case State::StartRecord:
        if (line_end) {
          skip_crlf();
          end_record();  // a blank line: a record without cells
          break;
        }
        [[fallthrough]];
      case State::StartField:
        if (line_end) {
          end_cell();
          skip_crlf();
          end_record();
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
          end_record();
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
          end_record();
        } else {
          cell += c;
          state = State::InField;
        }
        break;
    }
  }
  // The last line needs no line end; an open quoted cell ends with the text.
  if (state != State::StartRecord) {
    end_cell();
    end_record();
  }
  return records;
}

}  // namespace varnio
