// A session's pieces of deals: the reading rule as a table of cases (the
// canonical text it stores, or the code it refuses with), and the pieces
// written and read back through the session operations.
#include <gtest/gtest.h>

#include <string>

#include "base/errors.hpp"
#include "store/session_pieces.hpp"
#include "tests/support/local_device.hpp"

using namespace varnio;
using namespace varnio::testing;

namespace {

TEST(SessionPieces, TheCanonicalTextSortsByDealAndWritesShortNumbers) {
  struct Case {
    Json value;
    Json stored;  // null: no pieces
  };
  const Case cases[] = {
      {nullptr, nullptr},
      {"", nullptr},
      {" ; ", nullptr},
      {Json::array(), nullptr},
      {"d-2:40:1.2", "d-2:40:1.2"},
      {" d-2 : 40.0 : 1.20 ; d-1:10 ", "d-1:10;d-2:40:1.2"},
      {"d-1:12.5:1", "d-1:12.5:1"},  // a markup of 1 given stays given: the deal's may differ
      {Json::array({{{"deal", "d-9"}, {"percent", 25}}, {{"deal", "d-3"}, {"percent", "5"}, {"markup", 1.05}}}),
       "d-3:5:1.05;d-9:25"},
      {"a:33.3;b:33.3;c:33.4", "a:33.3;b:33.3;c:33.4"},  // 100 % in all, past the binary fractions
      {"D-1:1;d-1:1", "D-1:1;d-1:1"},                    // by bytes: capitals first, and two deals
  };
  for (const Case& c : cases) {
    std::optional<std::string> stored = read_pieces(c.value);
    EXPECT_EQ(stored ? Json(*stored) : Json(nullptr), c.stored) << c.value.dump();
  }
}

TEST(SessionPieces, RefusalsNameTheFieldWithStableCodes) {
  std::string twenty_one;
  for (int i = 0; i < 21; ++i) twenty_one += "d" + std::to_string(100 + i) + ":1;";
  struct Case {
    Json value;
    const char* code;
  };
  const Case cases[] = {
      {5, error_code::NOT_TEXT},
      {"d-1", error_code::BAD_PIECE},
      {"d-1:10:1.2:3", error_code::BAD_PIECE},
      {"d 1:10", error_code::BAD_PIECE},
      {":10", error_code::BAD_PIECE},
      {"d-1:ten", error_code::BAD_PIECE},
      {Json::array({"d-1:10"}), error_code::BAD_PIECE},
      {"d-1:0", error_code::BELOW_MIN},
      {"d-1:-5", error_code::BELOW_MIN},
      {"d-1:10:0.9", error_code::BELOW_MIN},
      {"d-1:10;d-1:20", error_code::CONFLICT},
      {"d-1:60;d-2:40.001", error_code::OUT_OF_RANGE},
      {twenty_one, error_code::TOO_MANY},
  };
  for (const Case& c : cases) {
    try {
      read_pieces(c.value);
      ADD_FAILURE() << c.value.dump() << " was taken";
    } catch (const ValidationError& e) {
      EXPECT_EQ(e.field(), "pieces") << c.value.dump();
      EXPECT_EQ(e.code(), c.code) << c.value.dump() << ": " << e.what();
    }
  }
}

TEST(SessionPieces, WrittenWithTheSessionAndReadBack) {
  LocalDevice d;
  Json fields{{"type", "Tournament"}, {"buy_in", 1000}, {"cash_out", 5000}, {"date", "2027-01-05"},
              {"pieces", Json::array({{{"deal", "d-2"}, {"percent", 40}, {"markup", 1.2}}})}};
  EXPECT_EQ(d.call("add_session", Json::array({fields}))["ok"], true);
  Json record = d.call("get_sessions")[0];
  EXPECT_EQ(record["pieces"], "d-2:40:1.2");
  // The dialog sends the text back with an edit; it stays as it was.
  record["cash_out"] = 0;
  Json id = record["id"];
  for (const char* member : {"id", "uuid", "updated_at", "deleted", "synced_at"}) record.erase(member);
  EXPECT_EQ(d.call("update_session", Json::array({id, record}))["ok"], true);
  EXPECT_EQ(d.call("get_sessions")[0]["pieces"], "d-2:40:1.2");
  // Refused with the field named, and nothing written.
  record["pieces"] = "d-2:40;d-3:70";
  Json refused = d.call("update_session", Json::array({id, record}));
  EXPECT_EQ(refused["ok"], false);
  EXPECT_EQ(refused["field"], "pieces");
  EXPECT_EQ(refused["code"], error_code::OUT_OF_RANGE);
  EXPECT_EQ(d.call("get_sessions")[0]["pieces"], "d-2:40:1.2");
  // A session without pieces holds none.
  fields.erase("pieces");
  EXPECT_EQ(d.call("add_session", Json::array({fields}))["ok"], true);
  EXPECT_EQ(d.call("get_sessions")[0]["pieces"], nullptr);
}

}  // namespace
