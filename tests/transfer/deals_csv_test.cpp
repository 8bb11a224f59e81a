// Staking in CSV files: the deals and their entries in a file of their own,
// byte for byte, and the session export's pieces column (last) read back by
// the own-layout import, with a file of the version before still importing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"
#include "transfer/csv_export.hpp"
#include "transfer/deals_csv.hpp"

namespace varnio {
namespace {

using testing::LocalDevice;
using testing::read_bytes;
using testing::write_bytes;

// Exports deals and session pieces to CSV and checks both the written bytes and what an import
// makes of them. Calls that must succeed go through one helper, which reports a failed call with
// its full answer and hands the result back so that a new uuid can be picked out of it. Imports
// are called directly, since their counts are part of what is tested.
Json ok(LocalDevice& d, const std::string& op, Json args) {
  Json result = d.call(op, std::move(args));
  EXPECT_EQ(result["ok"], true) << op << ": " << result.dump();
  return result;
}

TEST(DealsCsv, TheDealsFileListsEachDealWithItsEntries) {
  LocalDevice a;
  // The comma in the name makes the export quote the wallet cell.
  std::string cage = ok(a, "add_wallet", Json::array({{{"name", "Cage, main"}, {"kind", "cash"}}}))["wallet"]["uuid"];
  std::string stable = ok(a, "add_deal", Json::array({{{"name", "Stable"}, {"kind", "backing"}, {"share", 50},
                                                         {"cut", 50}, {"makeup", 1}, {"start_date", "2027-01-01"},
                                                         {"note", "50/50"}}}))["deal"]["uuid"];
  std::string anna =
      ok(a, "add_deal", Json::array({{{"name", "Anna"}, {"kind", "sale"}, {"markup", 1.2}}}))["deal"]["uuid"];
  // The later settlement is entered before the earlier payment, so the file's order by date can't
  // come from the order of entry.
  ok(a, "add_deal_entry", Json::array({{{"deal", stable}, {"kind", "settlement"}, {"date", "2027-01-09"},
                                        {"amount", -1250}, {"wallet", cage}}}));
  ok(a, "add_deal_entry", Json::array({{{"deal", stable}, {"kind", "payment_in"}, {"date", "2027-01-02"},
                                        {"amount", 2000.5}, {"wallet", cage}, {"note", "stake"}}}));
  // Added and deleted again to show that a deleted deal leaves no line in the file.
  std::string gone = ok(a, "add_deal", Json::array({{{"name", "Gone"}, {"kind", "swap"}, {"swap_percent", 5}}}))["deal"]["uuid"];
  ok(a, "delete_deal", Json::array({gone}));

  const std::string path = a.path("deals.csv");
  // Two deals and two entries make 4; the header is not counted.
  ASSERT_EQ(write_deals_csv(a.db_file, path), 4);
  // Anna comes before Stable although she was added later, and Stable's entries follow their deal
  // by date. An entry repeats the deal's uuid and name and leaves the deal's terms empty. The
  // uuids are new on each run, so they are spliced into the expected text.
  EXPECT_EQ(read_bytes(path),
            "\xEF\xBB\xBF"
            "record,deal,name,kind,markup,share,cut,makeup,swap_percent,start_date,end_date,archived,date,amount,wallet,"
            "note\r\n"
            "deal," + anna + ",Anna,sale,1.2,,,,,,,0,,,,\r\n"
            "deal," + stable + ",Stable,backing,,50,50,1,,2027-01-01,,0,,,,50/50\r\n"
            "entry," + stable + ",Stable,payment_in,,,,,,,,,2027-01-02,2000.5,\"Cage, main\",stake\r\n"
            "entry," + stable + ",Stable,settlement,,,,,,,,,2027-01-09,-1250,\"Cage, main\",\r\n");
}

TEST(DealsCsv, TheSessionExportEndsInThePiecesAndReadsBackWithThem) {
  LocalDevice a;
  // Entered out of order and with a space, the pieces are stored in canonical form:
  // "d-1:40:1.2;d-2:10".
  ok(a, "add_session", Json::array({{{"type", "Tournament"}, {"buy_in", 1000}, {"cash_out", 5000},
                                     {"date", "2027-01-04"}, {"pieces", "d-2:10; d-1:40:1.2"}}}));
  ok(a, "add_session", Json::array({{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 50}, {"date", "2027-01-05"}}}));
  const std::string path = a.path("sessions.csv");
  ASSERT_EQ(write_sessions_csv(a.db_file, nullptr, path), 2);
  const std::string text = read_bytes(path);
  const std::string header = text.substr(3, text.find("\r\n") - 3);
  EXPECT_TRUE(header.ends_with(",currency,pieces")) << header;
  // The pieces are the last cell, so the line end follows them directly.
  EXPECT_NE(text.find(",d-1:40:1.2;d-2:10\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("2027-01-05,Cash,100,50,"), std::string::npos) << text;

  LocalDevice b;
  Json imported = b.call("import_from_csv", Json::array({path}));
  ASSERT_EQ(imported["ok"], true) << imported.dump();
  Json sessions = b.call("get_sessions");
  ASSERT_EQ(sessions.size(), 2u);
  // The newest session comes first, which is the cash game without pieces.
  EXPECT_EQ(sessions[0]["pieces"], nullptr);
  EXPECT_EQ(sessions[1]["pieces"], "d-1:40:1.2;d-2:10");

  // A file of the version before, without the column, imports as it did; a
  // row whose pieces break the rule is skipped and named.
  write_bytes(b.path("older.csv"), "date,type,buy_in,cash_out,currency\r\n2027-01-06,Cash,20,30,EUR\r\n");
  EXPECT_EQ(b.call("import_from_csv", Json::array({b.path("older.csv")}))["imported"], 1);
  EXPECT_EQ(b.call("get_sessions")[0]["pieces"], nullptr);
  // 120 percent is over the limit of 100 for a session's pieces.
  write_bytes(b.path("bad.csv"), "date,type,buy_in,cash_out,pieces\r\n2027-01-07,Cash,20,30,d-1:120\r\n");
  Json bad = b.call("import_from_csv", Json::array({b.path("bad.csv")}));
  // The row counts as skipped and not as imported.
  EXPECT_EQ(bad["imported"], 0) << bad.dump();
  EXPECT_EQ(bad["skipped"], 1) << bad.dump();
}

}  // namespace
}  // namespace varnio
