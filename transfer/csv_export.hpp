#pragma once
// Writing an export. The program writes the CSV of the filtered records
// straight from the database into the file the user chose; older callers may
// still hand over CSV text of their own.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "store/record_fields.hpp"

namespace varnio {

// `path` with ".csv" appended when its last component has no extension. A
// component has one when it holds a point after at least one character other
// than a point: "sessions" and ".hidden" gain ".csv", "sessions.txt" and
// "sessions." stay as they are.
std::string with_csv_extension(const std::string& path);

// Writes a UTF-8 byte-order mark and `text` exactly as it is (no line-end
// translation) to a new file beside `path`, then renames it to `path`: an
// existing file or link of that name is replaced, not written through. The new
// file's mode follows the umask. Throws with the system's message when the
// file cannot be created or written; nothing is left behind then.
void write_export_file(const std::string& path, const std::string& text);

// The columns of an export, in file order; the import reads them back. The
// details came later and follow the first eight, so that files of earlier
// versions keep their layout.
// The order is the fields' export_position.
inline constexpr auto EXPORT_COLUMN_NAMES = export_field_names();
inline constexpr auto EXPORT_COLUMNS_TEXT = joined_names<joined_size(EXPORT_COLUMN_NAMES)>(EXPORT_COLUMN_NAMES);
constexpr const char* EXPORT_COLUMNS = EXPORT_COLUMNS_TEXT.data();
constexpr int EXPORT_COLUMN_COUNT = static_cast<int>(EXPORT_COLUMN_NAMES.size());

// Writes the records of `filter` (in get_sessions order) to `path` as the
// file write_export_file makes: a byte-order mark, EXPORT_COLUMNS, one line per
// record, every line ended by CR LF. Cells: nothing for null, numbers as
// export_number_text writes them, text as it is, in double quotes (quotes
// doubled) when it holds a quote, comma, CR or LF. Rows stream through a small
// buffer, so the memory used does not grow with the log. Answers the number
// of records written; throws like write_export_file, or for a bad filter.
int64_t write_sessions_csv(const std::string& db_file, const Json& filter, const std::string& path);

// A text cell as the export writes it: formula-guarded, and in double quotes
// (quotes doubled) when it holds a quote, comma, CR or LF.
std::string csv_text_cell(std::string_view text);

// A number as JavaScript's String(number) writes it: the shortest digits that
// read back as the same double, plain from 1e-7 < |x| < 1e21 ("0.000001",
// "100.25", "1000"), exponent form outside ("1e+21", "1.5e-7"); zero is "0".
// Earlier versions of the page wrote export cells this way, so files keep
// their form byte for byte.
std::string export_number_text(double value);

}  // namespace varnio
