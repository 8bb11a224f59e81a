// The mapped CSV import of stakes, tournament results and tags as other
// programs and spreadsheets write them: the columns it suggests, the records
// it stores, and the rows it skips by the page's rules.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"

namespace varnio {
namespace {

using testing::LocalDevice;

// The plan suggested by the preview goes unchanged into the import, so a wrong suggestion shows up
// in the stored records too.
TEST(ImportPlayDetails, StakesPlacesRebuysBountiesAndTagsAreSuggestedAndStored) {
  LocalDevice device;
  const std::string file = device.path("results.csv");
  // The stream is a temporary that closes at the end of this statement, so the whole file is on
  // disk before the preview opens it.
  std::ofstream(file, std::ios::binary)
      << "Date,Type,Stakes,Buy-in,Cash out,Place,Field,Rebuys,Add-ons,Bounty,Tags\r\n"
         "2024-03-01,Cash,1/2 NLH,200,450,,,,,,\"tilt; good table\"\r\n"
         "2024-03-02,Cash,$5/$10/$20,1000,800,,,,,,\r\n"
         "2024-03-03,Tournament,,109,2450,3,212,1,1,312.5,deep run\r\n"
         "2024-03-04,Tournament,,55,0,250,180,,,,\r\n"
         "2024-03-05,Tournament,,55,100,2,,0,,150,\r\n"
         "2024-03-06,Tournament,,55,100,2.5,,,,,\r\n"
         "2024-03-07,Tournament,,55,100,,,,,,\"1,2,3,4,5,6,7,8,9,10,11\"\r\n";
  Json p = device.call("preview_csv", {file, nullptr});
  // Columns are counted from 0 in the header's order: Stakes is the third heading, hence column 2.
  EXPECT_EQ(p["plan"]["fields"], (Json{{"date", {{"column", 0}}},
                                       {"type", {{"column", 1}}},
                                       {"buy_in", {{"column", 3}}},
                                       {"cash_out", {{"column", 4}}},
                                       {"stakes", {{"column", 2}}},
                                       {"field_size", {{"column", 6}}},
                                       {"finish_position", {{"column", 5}}},
                                       {"rebuys", {{"column", 7}}},
                                       {"addons", {{"column", 8}}},
                                       {"bounties", {{"column", 9}}},
                                       {"tags", {{"column", 10}}}}));
  Json result = device.call("import_csv_mapped", {file, p["plan"]});
  EXPECT_EQ(result["imported"], 3);
  // Row numbers count the header as row 1, so row 5 is the fourth session: place 250 in a field of
  // 180. Row 6 claims bounties of 150 from a cash-out of 100, and row 8 has eleven tags in one
  // quoted cell.
  EXPECT_EQ(result["skipped_rows"],
            (Json{{{"row", 5}, {"reason", "finish position must not be more than the field size"}},
                  {{"row", 6}, {"reason", "bounties must not be more than the cash-out"}},
                  {{"row", 7}, {"reason", "finish position '2.5' is not a whole number"}},
                  {{"row", 8}, {"reason", "a session has at most 10 tags"}}}))
      << result.dump();

  Json stored = device.call("get_sessions", {nullptr});
  // Stops the test here on a wrong count, since the lines below index three records.
  ASSERT_EQ(stored.size(), 3u);
  // Reduces a record to the listed members in their order, so that one comparison covers them all.
  auto pick = [](const Json& r, std::initializer_list<const char*> members) {
    Json out = Json::array();
    for (const char* m : members) out.push_back(r[m]);
    return out;
  };
  const auto members = {"small_blind", "big_blind", "straddle", "finish_position", "field_size", "entries",
                        "addons",      "bounties",  "tags"};
  // The newest session comes first, so the first row of the file is the last record. Its tags come
  // back sorted and joined by a comma: "tilt; good table" is read as "good table, tilt".
  EXPECT_EQ(pick(stored[2], members), Json::parse(R"([1.0, 2.0, null, null, null, null, null, null, "good table, tilt"])"));
  EXPECT_EQ(pick(stored[1], members), Json::parse(R"([5.0, 10.0, 20.0, null, null, null, null, null, null])"));
  // One rebuy: two bullets.
  EXPECT_EQ(pick(stored[0], members), Json::parse(R"([null, null, null, 3, 212, 2, 1, 312.5, "deep run"])"));
  // The filter finds one tag among several: the matching session holds "good table, tilt".
  EXPECT_EQ(device.call("get_sessions", {Json{{"tag", "tilt"}}}).size(), 1u);
}

}  // namespace
}  // namespace varnio
