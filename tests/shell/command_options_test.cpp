#include "shell/command_options.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "varnio_version.hpp"

namespace {

struct Case {
  std::vector<const char*> args;  // after the program name
  std::optional<int> status;
  std::string out_starts;         // what stdout begins with ("" when it stays empty)
  std::string err_contains;       // what stderr holds ("" when it stays empty)
};

TEST(CommandOptions, EachCommandLineGetsItsAnswer) {
  const std::string version_line = std::string("varnio ") + varnio::VERSION + "\n";
  const std::vector<Case> cases = {
      {{}, std::nullopt, "", ""},
      {{"--help"}, 0, "Usage: varnio [--help | --version]\n", ""},
      {{"-h"}, 0, "Usage: varnio [--help | --version]\n", ""},
      {{"--version"}, 0, version_line, ""},
      {{"--bogus"}, 2, "", "varnio: unknown option: --bogus\n"},
      {{"-x"}, 2, "", "unknown option: -x"},
      {{"sessions.csv"}, 2, "", "unexpected argument: sessions.csv"},
      {{"--version", "--bogus"}, 2, "", "unknown option: --bogus"},
      {{"--help", "--version"}, 2, "", "alone"},
      {{"--display=:1"}, 2, "", "unknown option: --display=:1"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"varnio"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string shown = argv.size() > 1 ? argv[1] : "(none)";
    std::ostringstream out, err;
    std::optional<int> status =
        varnio::shell::answer_command_line(static_cast<int>(argv.size()), argv.data(), out, err);
    EXPECT_EQ(status, c.status) << shown;
    if (c.out_starts.empty()) {
      EXPECT_EQ(out.str(), "") << shown;
    } else {
      EXPECT_EQ(out.str().rfind(c.out_starts, 0), 0u) << shown << ": " << out.str();
    }
    if (c.err_contains.empty()) {
      EXPECT_EQ(err.str(), "") << shown;
    } else {
      EXPECT_NE(err.str().find(c.err_contains), std::string::npos) << shown << ": " << err.str();
    }
    if (c.status == 2) {
      EXPECT_NE(err.str().find("Try 'varnio --help'"), std::string::npos) << shown;
    }
  }
}

}  // namespace
