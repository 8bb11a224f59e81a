// Parsing under a bound on the number of values: a text of exactly the bound
// parses to what the library gives, one value more is refused, whatever the
// text's strings hold; a broken text stays the library's parse error.
#include <gtest/gtest.h>

#include "base/json_nesting.hpp"

using namespace varnio;

namespace {

struct Counted {
  const char* text;
  size_t values;  // scalars, arrays and objects; member names do not count
};

const Counted TEXTS[] = {
    {"1", 1},
    {"  \"x\" ", 1},
    {"[]", 1},
    {"{}", 1},
    {"[ ]", 1},
    {"[1,2,3]", 4},
    {"[[],{},[[]]]", 5},
    {"{\"a\":1,\"b\":[true,false,null],\"c\":{}}", 7},
    {"[{\"uuid\":\"a,b:[c]{\",\"n\":-1.5e3},{\"k\":\"\\\"],\"}]", 6},
    {" [ 1 , { \"a\" : [ ] } , \"\\\\\" ] ", 5},
    {"{\"\":\"\"}", 2},
};

TEST(JsonBounds, ExactlyTheBoundParsesAndOneMoreIsRefused) {
  for (const Counted& c : TEXTS) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_bounded(c.text, 64, c.values), Json::parse(c.text));
    EXPECT_EQ(parse_bounded(c.text, 64, c.values + 10), Json::parse(c.text));
    EXPECT_THROW(parse_bounded(c.text, 64, c.values - 1), JsonTooLarge);
  }
}

TEST(JsonBounds, BrokenTextsAreTheParsersToRefuse) {
  const char* const broken[] = {"[1 2]", "{\"a\" 1}", "[1,]", "", "[\"open", "{\"a\":1}}", "1 2"};
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parse_bounded(text, 64, 100), Json::parse_error);
  }
  // Past the bound before the fault: the bound is what stops it, as before.
  EXPECT_THROW(parse_bounded("[1,2,3,4,5 x]", 64, 3), JsonTooLarge);
  EXPECT_THROW(parse_bounded("[1 x,2,3,4,5]", 64, 3), Json::parse_error);
}

}  // namespace
