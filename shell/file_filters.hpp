#pragma once
// Turns the operations' filter texts ("CSV file (*.csv)",
// "SQLite database (*.db;*.sqlite;*.sqlite3)", "All files (*.*)") into the
// glob patterns a GTK file chooser understands. Kept free of GTK so it can be
// unit-tested on its own.
#include <string>
#include <vector>

namespace varnio::shell {

struct FileFilter {
  std::string name;                   // shown to the user, the text unchanged
  std::vector<std::string> patterns;  // GTK glob patterns
};

// The patterns are the ';'-separated entries inside the text's last pair of
// parentheses. "*.*" means every file (as it does on Windows), so it becomes
// "*"; letters in the other patterns match either case ("*.csv" also shows
// "SESSIONS.CSV"), because GTK 3 matches patterns case-sensitively.
// A text without parentheses is taken as one pattern.
FileFilter parse_file_filter(const std::string& text);

}  // namespace varnio::shell
