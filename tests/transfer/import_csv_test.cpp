// CSV import: the header map, what each kind of cell becomes, and the files
// that give no rows or fail.
#include <gtest/gtest.h>

#include "transfer/import_header.hpp"
#include "transfer/import_rows.hpp"
#include "tests/support/files.hpp"
#include "tests/support/wallet_calls.hpp"
#include "tests/support/local_device.hpp"

namespace varnio {
namespace {

using testing::imported;
using testing::LocalDevice;
using testing::names_starting_with;
using testing::query_value;

Json import_csv(LocalDevice& device, const std::string& bytes, const char* name = "in.csv") {
  testing::write_bytes(device.dir / name, bytes);
  return device.call("import_from_csv", Json::array({(device.dir / name).string()}));
}

size_t import_copies(LocalDevice& device) {
  return names_starting_with(device.dir.path(), "varnio.db.safety-import-").size();
}

TEST(ImportHeader, NormalisesToLettersAndDigitsInLowerCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"Buy-in", "buyin"},        {"BUY IN", "buyin"},        {"buy_in", "buyin"},
      {" Field size ", "fieldsize"}, {"Hours played", "hoursplayed"}, {"", ""},
      {"Größe (€)", "größe"},     {"日付/Date", "日付date"},   {"ÉTAT٣", "état٣"},
      {"Buy\u00A0in", "buyin"},   {"\u212Aey", "key"},  // the Kelvin sign lower-cases to k
  };
  for (const auto& [header, expected] : cases) EXPECT_EQ(name_key(header), expected) << header;
}

TEST(ImportHeader, MapsHeadersToFieldsLastColumnWinning) {
  FieldSources sources = map_header({"Date", "TYPE", "Buy-in", "Cash Out", "Hours", "Big blind", "Location",
                                     "Field", "Hours played", "日付"});
  const FieldSources expected = {1, 2, 3, 6, 0, 4, 5, 7};
  EXPECT_EQ(sources, expected);

  // "Field size" after "Field": the later column counts.
  EXPECT_EQ(map_header({"Field", "x", "Field size"})[FIELD_FIELD_SIZE], 2u);
  // A text repeated exactly counts at its first position with its last cell,
  // so the "Buy In" column between the two copies wins.
  EXPECT_EQ(map_header({"buy_in", "Buy In", "buy_in"})[FIELD_BUY_IN], 1u);
  EXPECT_EQ(map_header({"Date", "x", "Date"})[FIELD_DATE], 2u);
}

TEST(ImportCsv, ImportsValidRowsAndCountsTheRest) {
  LocalDevice device;
  std::string csv =
      "\xEF\xBB\xBF"
      "Date,Type,Buy-in,Cash out,Location,Hours,Big blind,Field size,Notes\r\n"
      "2024-05-01,Cash,100,250,\"Casino, \"\"Vegas\"\"\",3.5,2,,ignored\r\n"  // quoted comma and quotes
      "\r\n"                                                                  // blank: not a row
      "2024-05-02, cash ,50,0,  Home  ,0,0,12.9\r\n"                           // trimmed, case kept, zeros kept
      ",,,\r\n"                                                               // a row of commas: skipped
      "2024-05-03,Tournament,20,0,,,,-3.5\n"
      "2024-05-04,Tournament,20,0,,,,1e3,extra,cells\n"                       // cells beyond the header ignored
      "2024-05-05,Cash,10,20,,abc\n"                                          // unreadable hours: skipped
      "2024-05-06,Cash,\"12,5\",20\n"                                         // decimal comma: skipped
      "2024-02-30,Cash,1,2\n"                                                 // no such day: skipped
      "2024-05-07,Cash,10\n"                                                  // short row without cash out: skipped
      "2024-3-7,Cash,1,2,\"open quote to the end";
  EXPECT_EQ(import_csv(device, csv), imported(5, 5));
  EXPECT_EQ(device.nudges, 1);
  EXPECT_EQ(device.last_nudge, "import");
  EXPECT_EQ(import_copies(device), 1u);

  Json rows = device.call("get_sessions", Json::array({nullptr}));
  ASSERT_EQ(rows.size(), 5u);
  // Latest date first: 2024-3-7 sorts as text after 2024-05-04.
  EXPECT_EQ(rows[0]["date"], "2024-3-7");
  EXPECT_EQ(rows[0]["location"], "open quote to the end");
  EXPECT_EQ(rows[1]["field_size"], 1000);
  EXPECT_EQ(rows[2]["field_size"], -3);
  const Json& home = rows[3];
  EXPECT_EQ(home["type"], "cash");
  EXPECT_EQ(home["location"], "Home");
  EXPECT_EQ(home["hours"], 0.0);
  EXPECT_EQ(home["big_blind"], 0.0);
  EXPECT_EQ(home["field_size"], 12);
  const Json& vegas = rows[4];
  EXPECT_EQ(vegas["location"], "Casino, \"Vegas\"");
  EXPECT_EQ(vegas["hours"], 3.5);
  EXPECT_EQ(vegas["field_size"], nullptr);
  for (const Json& row : rows) {
    EXPECT_EQ(row["deleted"], 0);
    EXPECT_EQ(row["synced_at"], nullptr);
    EXPECT_EQ(row["uuid"].get<std::string>().size(), 36u);
  }
}

TEST(ImportCsv, FilesWithoutRowsStillTakeACopyButDoNotNudge) {
  const std::pair<const char*, std::string> cases[] = {
      {"empty file", ""},
      {"byte-order mark only", "\xEF\xBB\xBF"},
      {"header only", "date,type,buy_in,cash_out\n"},
      {"header and blank lines", "date,type,buy_in,cash_out\n\n\r\n"},
  };
  for (const auto& [what, bytes] : cases) {
    LocalDevice device;
    EXPECT_EQ(import_csv(device, bytes), imported(0, 0)) << what;
    EXPECT_EQ(device.nudges, 0) << what;
    EXPECT_EQ(import_copies(device), 1u) << what;
  }
}

TEST(ImportCsv, ABlankFirstLineLeavesNoUsableHeader) {
  LocalDevice device;
  EXPECT_EQ(import_csv(device, "\ndate,type,buy_in,cash_out\n2024-01-01,Cash,1,2\n"), imported(0, 2));
  EXPECT_EQ(device.nudges, 0);
}

TEST(ImportCsv, UnreadableFilesFailWithTheirOwnMessageAndLeaveNoTrace) {
  LocalDevice device;
  std::filesystem::create_directory(device.dir / "folder");
  testing::write_bytes(device.dir / "latin1.csv", "date,type\n2024-01-01,Caf\xE9\n");
  testing::write_bytes(device.dir / "surrogate.csv", "date\n\xED\xA0\x80\n");
  const std::pair<const char*, const char*> cases[] = {
      {"missing.csv", "No such file or directory"},
      {"folder", "Is a directory"},
      {"latin1.csv", "not valid UTF-8"},
      {"surrogate.csv", "not valid UTF-8"},
  };
  for (const auto& [name, message] : cases) {
    Json result = device.call("import_from_csv", Json::array({(device.dir / name).string()}));
    EXPECT_EQ(result["ok"], false) << name;
    EXPECT_NE(result["error"].get<std::string>().find(message), std::string::npos) << result;
  }
  EXPECT_EQ(import_copies(device), 0u);
  EXPECT_EQ(query_value(device.db_file, "SELECT count(*) FROM sessions"), 0);
}

TEST(ImportCsv, AFieldSizeBeyond64BitsStopsTheWholeImport) {
  LocalDevice device;
  Json result = import_csv(device,
                           "date,type,buy_in,cash_out,field_size\n"
                           "2024-01-01,Cash,1,2,9223372036854775807\n"  // reads as 2^63 as a number: too large
                           "2024-01-02,Cash,1,2,5\n");
  EXPECT_EQ(result["ok"], false);
  EXPECT_NE(result["error"].get<std::string>().find("too large"), std::string::npos) << result;
  result = import_csv(device,
                      "date,type,buy_in,cash_out,field_size\n"
                      "2024-01-02,Cash,1,2,5\n"
                      "2024-01-01,Cash,1,2,-1e30\n");
  EXPECT_EQ(result["ok"], false);
  EXPECT_EQ(query_value(device.db_file, "SELECT count(*) FROM sessions"), 0);  // the first row is gone too
  EXPECT_EQ(device.nudges, 0);
  EXPECT_GE(import_copies(device), 1u);  // taken before inserting; it stays
}

TEST(ImportCsv, ADatabaseErrorKeepsTheEngineMessage) {
  LocalDevice device;
  Connection(device.db_file).exec("DROP TABLE sessions");
  Json result = import_csv(device, "date,type,buy_in,cash_out\n2024-01-01,Cash,1,2\n");
  EXPECT_EQ(result, (Json{{"ok", false}, {"error", "no such table: sessions"}}));
}

}  // namespace
}  // namespace varnio

namespace varnio {
namespace {

// A zero byte makes a file "not text" for every CSV reader alike: the import
// of the program's own layout refuses it as the preview and the mapped import
// do, with the same words, before anything is copied or written; the byte's
// position counts from after a byte-order mark.
TEST(ImportCsv, AZeroByteRefusesTheFileInEveryReader) {
  const Json plan = {{"date_order", "YYYY-MM-DD"},
                     {"fields", {{"date", {{"column", 0}}}, {"type", {{"column", 1}}},
                                 {"buy_in", {{"column", 2}}}, {"cash_out", {{"column", 3}}}}}};
  const std::pair<std::string, size_t> files[] = {
      {std::string("date,type,buy_in,cash_out\n2024-01-01,Cash,1,2\n2024-01-02,Ca\0sh,1,2\n", 67), 59},
      {std::string("\xEF\xBB\xBF" "date,type,buy_in,cash_out\n\0", 30), 26},
      {std::string("date,type,buy_in,cash_out\n2024-01-01,Cash,1,2\n\0", 47), 46},
  };
  for (const auto& [bytes, position] : files) {
    SCOPED_TRACE(position);
    LocalDevice device;
    const std::string path = (device.dir / "zero.csv").string();
    testing::write_bytes(path, bytes);
    const std::string message = "The file is not text: it holds a zero byte at position " + std::to_string(position) + ".";
    const Json refused = {{"ok", false}, {"error", message}};
    EXPECT_EQ(device.call("import_from_csv", Json::array({path})), refused);
    EXPECT_EQ(device.call("import_csv_mapped", Json::array({path, plan})), refused);
    try {
      device.call("preview_csv", Json::array({path, nullptr}));
      ADD_FAILURE() << "the preview did not fail";
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), message);
    }
    EXPECT_EQ(query_value(device.db_file, "SELECT count(*) FROM sessions"), 0);
    EXPECT_EQ(import_copies(device), 0u);
  }
}

}  // namespace
}  // namespace varnio
