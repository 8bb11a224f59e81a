#pragma once
// The desktop program's command line, read before GTK starts so that it
// answers without a display. The program takes no arguments but --help and
// --version.
#include <optional>
#include <ostream>

namespace varnio::shell {

// "--help"/"-h" print the usage and "--version" the version on `out` (0);
// anything else is refused on `err` (2). No argument gives nullopt: the
// program goes on to open its window.
std::optional<int> answer_command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace varnio::shell
