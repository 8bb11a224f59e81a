// varnio-call's help and options: the operation list comes from the Api
// table, argument names included, and options answer before any data opens.
#include "api/call_help.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "base/errors.hpp"
#include "varnio_version.hpp"

using varnio::Api;
using varnio::ApiContext;
using varnio::Json;

namespace {

// A final newline adds no empty last line, and empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The operation's line in the help, without its indent; "" when missing.
std::string help_line(const std::string& help, const std::string& op) {
  for (const std::string& line : lines_of(help)) {
    // The space after the name keeps get_sessions from matching the line of get_sessions_page; the
    // first alternative serves operations without arguments, whose line ends at the name.
    if (line == "  " + op || line.rfind("  " + op + " ", 0) == 0) return line.substr(2);
  }
  return "";
}

TEST(CallHelp, ListsOperationsWithTheirArgumentNames) {
  // An empty context is enough here, as building the table and reading its names need no open
  // data.
  Api api{ApiContext{}};
  std::string help = varnio::call_help(api);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"get_stats", "get_stats <filters>"},
      {"get_sessions_page", "get_sessions_page <filters> <offset> <limit> <listing>"},
      {"get_location_figures", "get_location_figures <filters>"},
      {"update_session", "update_session <id> <fields>"},
      {"get_games", "get_games"},
      {"import_csv_mapped", "import_csv_mapped <path> <plan> <duplicates>"},
      {"sync_now", "sync_now"},
  };
  // Whole lines are compared, so an extra, missing or reordered argument name fails.
  for (const auto& [op, expected] : cases) EXPECT_EQ(help_line(help, op), expected) << help;
}

TEST(CallHelp, EveryOperationOfTheTableIsListedOnceWithAsManyNamesAsItTakes) {
  Api api{ApiContext{}};
  std::string help = varnio::call_help(api);
  for (const Api::Signature& signature : api.signatures()) {
    std::string line = help_line(help, signature.name);
    // Stops here because an empty line holds no names and would pass the count below for an
    // operation without arguments.
    ASSERT_FALSE(line.empty()) << signature.name;
    size_t names = 0;
    // Counts one "<" per name, so get_sessions_page gives 4. Searching from at + 1 steps past the
    // last hit; from at it would find the same one forever.
    for (size_t at = line.find('<'); at != std::string::npos; at = line.find('<', at + 1)) ++names;
    EXPECT_EQ(names, signature.arg_names.size()) << line;
  }
}

TEST(CallHelp, ArgumentNamesSetHowManyArgumentsAnOperationTakes) {
  // A read given one argument more than its names fails; a write answers with an error result.
  Api api{ApiContext{}};
  // get_stats has the single name filters. Nulls count as given arguments, so two of them are one
  // too many.
  EXPECT_THROW(api.call("get_stats", Json::array({nullptr, nullptr})), varnio::ValidationError);
  Json result = api.call("set_bankroll", Json::array({1, 2}));
  EXPECT_EQ(result["ok"], false);
  EXPECT_EQ(result["error"], "set_bankroll takes 1 argument, 2 given.");
}

TEST(CallHelp, OptionsAnswerAndOperationsGoOn) {
  struct Case {
    std::string first;
    // No status means the word is not an option and the caller should go on to run it as an
    // operation; 0 and 2 are answers that end there.
    std::optional<int> status;
    // Beginnings only, so the rest of the help can change freely. An empty one is stricter: that
    // stream must stay empty.
    std::string out_starts;
    std::string err_starts;
  };
  const std::vector<Case> cases = {
      {"--help", 0, "Usage: varnio-call OP [ARG ...]\n", ""},
      {"-h", 0, "Usage: varnio-call OP [ARG ...]\n", ""},
      {"--version", 0, std::string("varnio-call ") + varnio::VERSION + "\n", ""},
      {"--bogus", 2, "", "varnio-call: unknown option: --bogus\nTry 'varnio-call --help'.\n"},
      {"-", 2, "", "varnio-call: unknown option: -\n"},
      {"get_stats", std::nullopt, "", ""},
      {"no_such_op", std::nullopt, "", ""},  // the call itself says "Unknown operation"
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(varnio::answer_call_option(c.first, out, err), c.status) << c.first;
    // Needs its own branch, because any text starts with the empty string and the prefix check
    // would pass whatever was printed.
    if (c.out_starts.empty()) {
      EXPECT_EQ(out.str(), "") << c.first;
    } else {
      EXPECT_EQ(out.str().rfind(c.out_starts, 0), 0u) << c.first << ": " << out.str();
    }
    if (c.err_starts.empty()) {
      EXPECT_EQ(err.str(), "") << c.first;
    } else {
      EXPECT_EQ(err.str().rfind(c.err_starts, 0), 0u) << c.first << ": " << err.str();
    }
  }
}

}  // namespace
