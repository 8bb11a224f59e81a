// The CSV reader on the inputs where readers usually disagree.
#include <gtest/gtest.h>

#include "transfer/csv_reader.hpp"

namespace varnio {
namespace {

using Records = std::vector<CsvRecord>;

// Runs texts through the CSV reader and compares the complete list of records, so a missing, extra
// or wrongly split cell fails the case. A blank line is expected as a record with no cells, which
// differs from a record holding one empty cell.
struct Case {
  const char* what;
  std::string text;
  Records expected;
};

TEST(CsvReader, FollowsTheReadingRules) {
  // In the blank-line case, "\na\n\r\n\rb" splits at LF, LF, CR LF and CR: the pair counts as one
  // line end, which leaves two blank records between a and b.
  const Case cases[] = {
      {"empty text", "", {}},
      {"LF, CR LF and CR all end a record", "a,b\nc\r\nd\re", {{"a", "b"}, {"c"}, {"d"}, {"e"}}},
      {"a final line end adds nothing", "a\n", {{"a"}}},
      {"blank lines come back without cells", "\na\n\r\n\rb", {{}, {"a"}, {}, {}, {"b"}}},
      {"spaces and commas alone are records", "   \n,,,", {{"   "}, {"", "", "", ""}}},
      {"a trailing comma gives an empty last cell", "a,", {{"a", ""}}},
      {"quoted comma, line ends and doubled quotes", "\"x,y\",\"l1\nl2\r\nl3\",\"say \"\"hi\"\"\"",
       {{"x,y", "l1\nl2\r\nl3", "say \"hi\""}}},
      {"an empty quoted cell", "\"\",\"\"", {{"", ""}}},
      {"text after a closing quote is appended", "\"ab\"cd,e", {{"abcd", "e"}}},
      {"a quote inside an unquoted cell is ordinary", "ab\"c,d\"", {{"ab\"c", "d\""}}},
      {"a space before the quote makes the cell unquoted", " \"a,b\"", {{" \"a", "b\""}}},
      {"a quoted cell open at the end takes the rest", "a,\"bc\nd,e", {{"a", "bc\nd,e"}}},
      {"a lone quote at the end", "a,\"", {{"a", ""}}},
      {"a doubled quote just before the end", "\"a\"\"", {{"a\""}}},
      {"a closing quote before a line end", "\"a\"\r\nb", {{"a"}, {"b"}}},
      {"non-ASCII text passes through", "größe,日付\n€", {{"größe", "日付"}, {"€"}}},
  };
  // EXPECT lets the remaining cases run after a failure, and the case's description tells which
  // one failed.
  for (const Case& c : cases) EXPECT_EQ(read_csv(c.text), c.expected) << c.what;
}

}  // namespace
}  // namespace varnio
