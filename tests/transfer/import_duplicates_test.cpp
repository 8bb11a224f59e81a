// Importing rows that are already in the log: each of the three imports
// recognises a row equal to a live record on every field, leaves it out by
// default, stores it when asked, and says how many there were.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"
#include "transfer/import_duplicates.hpp"

namespace varnio {
namespace {

using testing::LocalDevice;
using testing::names_starting_with;
using testing::query_value;

constexpr const char* OWN_CSV =
    "date,type,buy_in,cash_out,location,hours,big_blind,field_size,game,start_time,expenses,notes\n"
    "2024-05-01,Cash,200,350,Wynn,4.5,2,,NL Hold'em,19:30,12.5,\"tilted, then fine\"\n"
    "2024-05-02,Tournament,55,0,Online,3,,180,,,,\n"
    "2024-05-03,Cash,100,60,,2,1,,,,,\n";

int64_t stored(LocalDevice& device) {
  return query_value(device.db_file, "SELECT count(*) FROM sessions WHERE deleted=0").get<int64_t>();
}

std::string write(LocalDevice& device, const char* name, const std::string& text) {
  testing::write_bytes(device.dir / name, text);
  return device.path(name);
}

// The plan that reads OWN_CSV's columns one to one.
Json own_columns_plan() {
  Json fields = Json::object();
  const char* names[] = {"date", "type", "buy_in", "cash_out", "location", "hours",
                         "big_blind", "field_size", "game", "start", "expenses", "notes"};
  for (size_t column = 0; column < std::size(names); ++column) fields[names[column]] = {{"column", column}};
  return {{"delimiter", ","}, {"date_order", "YYYY-MM-DD"}, {"number_style", "1,234.56"}, {"fields", fields}};
}

// One import of `path` by each kind, with the duplicates choice last.
Json import_as(LocalDevice& device, const std::string& kind, const std::string& path, const Json& choice) {
  if (kind == "csv") return device.call("import_from_csv", {path, choice});
  if (kind == "mapped") return device.call("import_csv_mapped", {path, own_columns_plan(), choice});
  return device.call("import_from_db", {path, choice});
}

Json counts(const Json& result) {
  return {result.value("imported", -1), result.value("skipped", -1), result.value("duplicates", -1)};
}

TEST(ImportDuplicates, AFileImportedAgainAddsNothingUnlessAsked) {
  for (const std::string kind : {"csv", "mapped", "db"}) {
    SCOPED_TRACE(kind);
    LocalDevice device;
    LocalDevice source;  // for the database import: the same three records in another file
    ASSERT_EQ(source.call("import_from_csv", {write(source, "own.csv", OWN_CSV)})["imported"], 3);
    const std::string path = kind == "db" ? source.db_file : write(device, "own.csv", OWN_CSV);

    EXPECT_EQ(counts(import_as(device, kind, path, nullptr)), (Json{3, 0, 0}));
    // Absent, null and "skip" all leave the known rows out; the log stays as it was.
    EXPECT_EQ(counts(import_as(device, kind, path, nullptr)), (Json{0, 0, 3}));
    EXPECT_EQ(counts(device.call(kind == "csv" ? "import_from_csv" : kind == "db" ? "import_from_db" : "import_csv_mapped",
                                 kind == "mapped" ? Json{path, own_columns_plan()} : Json{path})),
              (Json{0, 0, 3}));
    EXPECT_EQ(counts(import_as(device, kind, path, "skip")), (Json{0, 0, 3}));
    EXPECT_EQ(stored(device), 3);
    // Imported anyway: every row goes in and is still counted.
    EXPECT_EQ(counts(import_as(device, kind, path, "import")), (Json{3, 0, 3}));
    EXPECT_EQ(stored(device), 6);
    // Every import took its safety copy; only the two that stored something nudged.
    EXPECT_EQ(names_starting_with(device.dir.path(), "varnio.db.safety-import-").size(), 5u);
    EXPECT_EQ(device.nudges, 2);
    EXPECT_EQ(import_as(device, kind, path, "maybe"),
              (Json{{"ok", false}, {"error", "The choice for rows already in the log must be \"skip\" or \"import\"."}}));
  }
}

TEST(ImportDuplicates, TheResultsKeepTheirMembersWithTheCountLast) {
  LocalDevice device;
  const std::string path = write(device, "own.csv", OWN_CSV);
  Json own = device.call("import_from_csv", {path});
  Json mapped = device.call("import_csv_mapped", {path, own_columns_plan()});
  std::vector<std::string> own_keys, mapped_keys;
  for (const auto& [key, _] : own.items()) own_keys.push_back(key);
  for (const auto& [key, _] : mapped.items()) mapped_keys.push_back(key);
  EXPECT_EQ(own_keys, (std::vector<std::string>{"ok", "imported", "skipped", "duplicates", "wallets_created"}));
  EXPECT_EQ(mapped_keys, (std::vector<std::string>{"ok", "imported", "skipped", "skipped_rows", "duplicates"}));
}

// A row is a duplicate only when every field is equal: a change in any one
// field, an absent value against a present one, or a record deleted since
// makes it a new row.
TEST(ImportDuplicates, OneDifferentFieldMakesANewRow) {
  const std::string header =
      "date,type,buy_in,cash_out,location,hours,big_blind,field_size,game,start_time,expenses,notes\n";
  const std::string base = "2024-05-01,Cash,200,350,Wynn,4.5,2,9,NL Hold'em,19:30,12.5,note";
  const struct {
    const char* what;
    std::string row;
    bool duplicate;
  } cases[] = {
      {"the same row", base, true},
      {"written otherwise, equal as stored", " 2024-05-01 ,Cash,200.00,3.5e2, Wynn ,4.50,2.0,9, NL Hold'em ,19:30,12.50,note", true},
      {"another date", "2024-05-02,Cash,200,350,Wynn,4.5,2,9,NL Hold'em,19:30,12.5,note", false},
      {"another type", "2024-05-01,Tournament,200,350,Wynn,4.5,2,9,NL Hold'em,19:30,12.5,note", false},
      {"type in another case", "2024-05-01,cash,200,350,Wynn,4.5,2,9,NL Hold'em,19:30,12.5,note", false},
      {"another buy-in", "2024-05-01,Cash,200.01,350,Wynn,4.5,2,9,NL Hold'em,19:30,12.5,note", false},
      {"another cash-out", "2024-05-01,Cash,200,351,Wynn,4.5,2,9,NL Hold'em,19:30,12.5,note", false},
      {"another location", "2024-05-01,Cash,200,350,Aria,4.5,2,9,NL Hold'em,19:30,12.5,note", false},
      {"no hours", "2024-05-01,Cash,200,350,Wynn,,2,9,NL Hold'em,19:30,12.5,note", false},
      {"another big blind", "2024-05-01,Cash,200,350,Wynn,4.5,5,9,NL Hold'em,19:30,12.5,note", false},
      {"no field size", "2024-05-01,Cash,200,350,Wynn,4.5,2,,NL Hold'em,19:30,12.5,note", false},
      {"another game", "2024-05-01,Cash,200,350,Wynn,4.5,2,9,PLO,19:30,12.5,note", false},
      {"another start", "2024-05-01,Cash,200,350,Wynn,4.5,2,9,NL Hold'em,19:31,12.5,note", false},
      {"expenses 0 against 12.5", "2024-05-01,Cash,200,350,Wynn,4.5,2,9,NL Hold'em,19:30,0,note", false},
      {"no notes", "2024-05-01,Cash,200,350,Wynn,4.5,2,9,NL Hold'em,19:30,12.5,", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LocalDevice device;
    ASSERT_EQ(device.call("import_from_csv", {write(device, "a.csv", header + base + "\n")})["imported"], 1);
    Json again = device.call("import_from_csv", {write(device, "b.csv", header + c.row + "\n")});
    EXPECT_EQ(counts(again), c.duplicate ? (Json{0, 0, 1}) : (Json{1, 0, 0}));
  }

  // A deleted record is not in the log: its row comes back.
  LocalDevice device;
  const std::string path = write(device, "a.csv", header + base + "\n");
  ASSERT_EQ(device.call("import_from_csv", {path})["imported"], 1);
  ASSERT_EQ(device.call("delete_session", {1}), ok_result());
  EXPECT_EQ(counts(device.call("import_from_csv", {path})), (Json{1, 0, 0}));
}

// A record typed in through the dialog is found by the import of the same session.
TEST(ImportDuplicates, ARecordSavedByThePageIsFoundToo) {
  LocalDevice device;
  ASSERT_EQ(device.call("add_session", {Json{{"type", "Cash"}, {"buy_in", 200}, {"cash_out", 350},
                                              {"location", " Wynn "}, {"date", "2024-05-01"}, {"hours", 4}}}),
            ok_result());
  const std::string path = write(device, "a.csv", "date,type,buy_in,cash_out,location,hours\n"
                                                  "2024-05-01,Cash,200,350,Wynn,4\n2024-05-01,Cash,200,350,Wynn,5\n");
  EXPECT_EQ(counts(device.call("import_from_csv", {path})), (Json{1, 0, 1}));
}

// The same session twice in one file is two sessions: both go in the first
// time, and both are known the second time.
TEST(ImportDuplicates, RowsRepeatedInOneFileAreKeptOnTheFirstImport) {
  LocalDevice device;
  const std::string path =
      write(device, "a.csv", "date,type,buy_in,cash_out\n2024-05-01,Cash,1,2\n2024-05-01,Cash,1,2\n");
  EXPECT_EQ(counts(device.call("import_from_csv", {path})), (Json{2, 0, 0}));
  EXPECT_EQ(counts(device.call("import_from_csv", {path})), (Json{0, 0, 2}));
}

// The page asks before it imports: the preview counts, over the whole file,
// what the import would find, and writes nothing.
TEST(ImportDuplicates, PreviewsCountWithoutWriting) {
  LocalDevice device;
  LocalDevice source;
  ASSERT_EQ(source.call("import_from_csv", {write(source, "own.csv", OWN_CSV)})["imported"], 3);
  const std::string csv = write(device, "own.csv", std::string(OWN_CSV) + "not a date,Cash,1,2\n");
  ASSERT_EQ(device.call("import_from_csv", {write(device, "two.csv", [] {
                          std::string text(OWN_CSV);
                          return text.substr(0, text.rfind("2024-05-03"));  // the first two rows
                        }())})["imported"], 2);
  const int nudges = device.nudges;

  EXPECT_EQ(device.call("preview_import", {"csv", csv}), (Json{{"ok", true}, {"imported", 3}, {"skipped", 1}, {"duplicates", 2}, {"wallets_created", 0}}));
  EXPECT_EQ(device.call("preview_import", {"db", source.db_file}),
            (Json{{"ok", true}, {"imported", 3}, {"skipped", 0}, {"duplicates", 2}, {"wallets_created", 0}}));
  Json mapped = device.call("preview_csv", {csv, own_columns_plan()});
  EXPECT_EQ(mapped["would_import"], 3);
  EXPECT_EQ(mapped["duplicates"], 2);
  EXPECT_EQ(device.call("preview_import", {"db", device.path("none.db")})["ok"], false);

  EXPECT_EQ(stored(device), 2);
  EXPECT_EQ(device.nudges, nudges);
  EXPECT_EQ(names_starting_with(device.dir.path(), "varnio.db.safety-import-").size(), 1u);  // the first import's
}

// Equal records hash alike, whatever sign their zeros carry.
TEST(ImportDuplicates, EqualRecordsHashAlike) {
  RecordValues a;
  a.type = "Cash";
  a.date = "2024-05-01";
  a.buy_in = 0.0;
  a.cash_out = 5;
  RecordValues b = a;
  b.buy_in = -0.0;
  EXPECT_EQ(record_hash(a), record_hash(b));
  b.location = "";
  b.notes = "";  // empty notes are a value, unlike none
  EXPECT_NE(record_hash(a), record_hash(b));
}

}  // namespace
}  // namespace varnio
