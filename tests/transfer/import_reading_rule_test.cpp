// Every import decides through the reading rule of the page's writes: a value
// the page refuses is refused in a file too, the row skipped and counted,
// and what the rule takes an import takes alike.
#include <gtest/gtest.h>

#include <string>

#include "store/db.hpp"
#include "store/schema.hpp"
#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"

namespace varnio {
namespace {

using testing::LocalDevice;

const std::string LONG_LOCATION(150, 'l');  // the page takes at most 100 characters
const std::string LONG_TYPE(45, 't');       // and at most 40 for the type

// Returns the answer unchecked, so that a test can expect either a refusal or a success.
Json add(LocalDevice& device, const Json& fields) { return device.call("add_session", Json::array({fields})); }

// The base fields make a session the page accepts, and a member of extra replaces the one of the
// same name. A refusal therefore comes from the extra value alone.
Json session_with(const Json& extra) {
  Json fields{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 150}, {"date", "2024-05-01"}};
  for (const auto& [key, value] : extra.items()) fields[key] = value;
  return fields;
}

// The location tells which rows of a file were stored, where a count would tell just how many.
Json locations(LocalDevice& device) {
  Json out = Json::array();
  for (const Json& record : device.call("get_sessions", Json::array({nullptr}))) out.push_back(record["location"]);
  return out;
}

// The page's own refusals are asserted first; without them a skipped row would not show that both
// ways follow one rule.
TEST(ImportReadingRule, TheOwnCsvImportSkipsWhatThePageRefuses) {
  LocalDevice device;
  ASSERT_EQ(add(device, session_with({{"location", LONG_LOCATION}}))["error"],
            "Location must be at most 100 characters.");
  ASSERT_EQ(add(device, session_with({{"type", LONG_TYPE}}))["error"], "Type must be at most 40 characters.");
  // Each of the first two rows breaks one limit and is otherwise like the third, which must still
  // get in after them.
  testing::write_bytes(device.dir / "in.csv",
                       "date,type,buy_in,cash_out,location\n"
                       "2024-05-01,Cash,100,150," + LONG_LOCATION + "\n"
                       "2024-05-02," + LONG_TYPE + ",100,150,Club\n"
                       "2024-05-03,Cash,100,150,Club\n");
  Json result = device.call("import_from_csv", Json::array({device.path("in.csv")}));
  EXPECT_EQ(result["imported"], 1);
  EXPECT_EQ(result["skipped"], 2);
  EXPECT_EQ(locations(device), Json::array({"Club"}));
}

TEST(ImportReadingRule, TheMappedImportSkipsWhatThePageRefusesWithTheRulesWords) {
  LocalDevice device;
  // The plan is written by hand here, so this test does not depend on what the preview suggests.
  Json plan = {{"date_order", "YYYY-MM-DD"},
               {"fields",
                {{"date", {{"column", 0}}}, {"type", {{"column", 1}}}, {"buy_in", {{"column", 2}}},
                 {"cash_out", {{"column", 3}}}, {"location", {{"column", 4}}}, {"game", {{"column", 5}}}}}};
  testing::write_bytes(device.dir / "log.csv",
                       "Day,Kind,In,Out,Venue,Game\n"
                       "2024-05-01,Cash,100,150," + LONG_LOCATION + ",NLH\n"
                       "2024-05-03,Cash,100,150,Club,NLH\n");
  Json result = device.call("import_csv_mapped", Json::array({device.path("log.csv"), plan}));
  EXPECT_EQ(result["imported"], 1);
  EXPECT_EQ(result["skipped"], 1);
  ASSERT_EQ(result["skipped_rows"].size(), 1u);
  // The header is row 1, so the first session is row 2.
  EXPECT_EQ(result["skipped_rows"][0]["row"], 2);
  // The message quotes the first 40 of the 150 characters and an ellipsis, which keeps a long cell
  // from filling it.
  EXPECT_EQ(result["skipped_rows"][0]["reason"],
            "location '" + std::string(40, 'l') + "…' must be at most 100 characters");
  EXPECT_EQ(locations(device), Json::array({"Club"}));
}

TEST(ImportReadingRule, TheDatabaseImportSkipsWhatThePageRefuses) {
  LocalDevice device;
  const std::string source = device.path("other.db");
  // Creates the tables that the inserts below need.
  init_db(source);
  {
    // The block ends the connection after the commit, before the import opens the same file.
    Connection conn(source);
    // Plain SQL writes past the reading rule, so the source can hold values the page would refuse.
    Statement insert = conn.prepare(
        "INSERT INTO sessions(type,buy_in,cash_out,location,date,notes,deleted) VALUES(?,100,150,?,?,?,0)");
    insert.bind(1, "Cash").bind(2, LONG_LOCATION).bind(3, "2024-05-01").bind(4, "fine").run();
    // The statement has to be reset before it takes new values and runs again.
    insert.reset();
    insert.bind(1, LONG_TYPE).bind(2, "Club").bind(3, "2024-05-02").bind(4, "fine").run();
    insert.reset();
    // The length of 3 keeps the zero byte and the "b" after it; without it the string would end at
    // "a" and the note would be acceptable. Type and location are fine here, so the note alone
    // makes the row fail.
    insert.bind(1, "Cash").bind(2, "Club").bind(3, "2024-05-03").bind(4, std::string("a\0b", 3)).run();
    insert.reset();
    insert.bind(1, "Cash").bind(2, "Club").bind(3, "2024-05-04").bind(4, "fine").run();
    conn.commit();
  }
  Json result = device.call("import_from_db", Json::array({source}));
  EXPECT_EQ(result["imported"], 1);
  // One row each for the location, the type and the note.
  EXPECT_EQ(result["skipped"], 3);
  EXPECT_EQ(locations(device), Json::array({"Club"}));
}

// A number 0 is a value as the text "0" is: an import of another log's
// hours 0 and a page write of 0 store the same.
TEST(ImportReadingRule, ZeroIsStoredAsZeroEverywhere) {
  // The device starts empty, so the session added next is the one read back as number 1.
  LocalDevice device;
  ASSERT_EQ(add(device, session_with({{"hours", 0}, {"expenses", 0}, {"big_blind", 0}})), ok_result());
  Json record = device.call("get_session", Json::array({1}));
  // A missing value would come back as null, which does not equal 0.0, so these checks tell a
  // stored zero from none.
  EXPECT_EQ(record["hours"], 0.0);
  EXPECT_EQ(record["expenses"], 0.0);
  EXPECT_EQ(record["big_blind"], 0.0);
  // The filter still takes 0 as "no filter".
  EXPECT_EQ(device.call("get_sessions", Json::array({Json{{"location", 0}}})).size(), 1u);
}

}  // namespace
}  // namespace varnio
