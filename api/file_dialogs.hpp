#pragma once
// Native file dialogs as the operations need them. The desktop shell
// implements this with the toolkit's dialogs on the main thread; tests use a
// scripted stand-in; varnio-call has none.
#include <optional>
#include <string>
#include <vector>

#include "base/json.hpp"

namespace varnio {

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // An Open dialog for one file. `filters` are description texts such as
  // "CSV file (*.csv)", in order. Answers null (dismissed), one path as text,
  // or a list of paths. Throws when no dialog can be shown.
  virtual Json open_file(const std::vector<std::string>& filters) = 0;
  // A Save dialog proposing `file_name`. Answers like open_file.
  virtual Json save_file(const std::string& file_name, const std::vector<std::string>& filters) = 0;
};

// What an operation answers when there is no window to show a dialog in.
inline constexpr const char* NO_FILE_DIALOG =
    "No file dialog is available here: the program's window is needed to choose a file.";

// The path a dialog answered with: null, "" or [] mean it was dismissed; a
// list gives its first element. Throws ValidationError for anything else.
std::optional<std::string> chosen_path(const Json& answer);

}  // namespace varnio
