#pragma once
// Writing an export: the page builds the CSV text; the program only puts it
// into the file that the user chose.
#include <string>

namespace varnio {

// `path` with ".csv" appended when its last component has no extension. A
// component has one when it holds a point after at least one character other
// than a point: "sessions" and ".hidden" gain ".csv", "sessions.txt" and
// "sessions." stay as they are.
std::string with_csv_extension(const std::string& path);

// Creates or empties the file at `path` and writes a UTF-8 byte-order mark and
// `text` exactly as it is (no line-end translation). Throws with the system's
// message when the file cannot be created or written.
void write_export_file(const std::string& path, const std::string& text);

}  // namespace varnio
