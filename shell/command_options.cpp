#include "shell/command_options.hpp"

#include <string>

#include "varnio_version.hpp"

namespace varnio::shell {

namespace {

constexpr const char* USAGE =
    "Usage: varnio [--help | --version]\n"
    "Opens Varnio, the log of your poker sessions, in a window.\n"
    "\n"
    "The database is VARNIO_DB when set, otherwise a varnio.db beside the\n"
    "program, otherwise varnio.db in the data folder ($XDG_DATA_HOME/Varnio or\n"
    "~/.local/share/Varnio). varnio-call runs one operation from a terminal.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n";

}  // namespace

std::optional<int> answer_command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  if (argc < 2) return std::nullopt;
  std::string first = argv[1];
  if (argc == 2 && (first == "--help" || first == "-h")) {
    out << USAGE;
    return 0;
  }
  if (argc == 2 && first == "--version") {
    out << "varnio " << VERSION << "\n";
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg != "--help" && arg != "-h" && arg != "--version") {
      err << "varnio: " << (!arg.empty() && arg.front() == '-' ? "unknown option: " : "unexpected argument: ") << arg
          << "\nTry 'varnio --help'.\n";
      return 2;
    }
  }
  err << "varnio: give --help or --version alone\nTry 'varnio --help'.\n";
  return 2;
}

}  // namespace varnio::shell
