// import_data and export_csv through a scripted stand-in for the native dialogs.
#include <gtest/gtest.h>

#include <deque>
#include <iterator>
#include <map>
#include <set>

#include "api/file_dialogs.hpp"
#include "transfer/csv_export.hpp"
#include "transfer/csv_reader.hpp"
#include "store/schema.hpp"
#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"
#include "tests/support/record_layout.hpp"
#include "tests/support/scripted_dialogs.hpp"

namespace varnio {
namespace {

using testing::names_starting_with;
using testing::ScriptedDialogs;
using testing::TempDir;
using testing::export_cells;
using testing::export_header;

// A device whose file dialogs answer from a script (or that has none).
struct Device : ScriptedDialogs, testing::LocalDevice {
  // ScriptedDialogs is listed first among the bases, so it is fully built by the time LocalDevice
  // receives its address. With false, LocalDevice gets a null pointer instead, which stands for an
  // app that has no window to show a dialog in.
  explicit Device(bool with_dialogs = true) : LocalDevice(with_dialogs ? this : nullptr) {}
  // Another name for the device's own base, so that a test can write device.dialogs.answers and
  // keep the dialog side apart from the device side.
  ScriptedDialogs& dialogs = *this;
};

// Compared as a whole object, so a cancelled answer that also carried an error or a path would
// fail.
const Json CANCELLED = Json{{"ok", false}, {"cancelled", true}};

TEST(ImportData, AsksForOneFileWithTheFiltersOfItsKind) {
  Device device;
  testing::write_bytes(device.path("s.csv"), "date,type,buy_in,cash_out\n2024-01-01,Cash,1,2\n");
  // The dialog answers two paths and only the first counts. The second file is never created, so
  // an attempt to read it would show up in the counts or as an error.
  device.dialogs.answers = {Json::array({device.path("s.csv"), device.path("ignored.csv")})};
  EXPECT_EQ(device.call("import_data", {"csv"}), (Json{{"ok", true}, {"imported", 1}, {"skipped", 0}, {"duplicates", 0}, {"wallets_created", 0}}));
  EXPECT_EQ(device.dialogs.last_filters, (std::vector<std::string>{"CSV file (*.csv)", "All files (*.*)"}));
  // An import that stored a record asks for one sync. The dismissed and failed imports in the next
  // test leave this counter at zero.
  EXPECT_EQ(device.nudges, 1);

  // Any other kind (here: none given) is a database import.
  device.dialogs.answers = {device.path("varnio.db.safety-import-missing")};
  // The path in the script was never created, and a missing file gets the same wording as a file
  // that is not a database.
  EXPECT_EQ(device.call("import_data"), (Json{{"ok", false}, {"error", "That file isn't a valid SQLite database."}}));
  EXPECT_EQ(device.dialogs.last_filters,
            (std::vector<std::string>{"SQLite database (*.db;*.sqlite;*.sqlite3)", "All files (*.*)"}));
}

TEST(ImportData, ADismissedOrFailingDialogReadsAndCopiesNothing) {
  Device device;
  // Four calls use these up in order. Null, an empty text and an empty array all count as a
  // dismissed dialog, while the text after "throw:" comes back as the error of the fourth call.
  device.dialogs.answers = {nullptr, "", Json::array(), "throw:The dialog could not be shown."};
  EXPECT_EQ(device.call("import_data", {"csv"}), CANCELLED);
  EXPECT_EQ(device.call("import_data", {"db"}), CANCELLED);
  EXPECT_EQ(device.call("import_data", {"csv"}), CANCELLED);
  EXPECT_EQ(device.call("import_data", {"csv"}), (Json{{"ok", false}, {"error", "The dialog could not be shown."}}));
  // The database import was dismissed too, so the safety copy may only be taken once a file has
  // been chosen.
  EXPECT_TRUE(names_starting_with(device.dir.path(), "varnio.db.safety-").empty());
  EXPECT_EQ(device.nudges, 0);
}

TEST(ExportCsv, WritesTheMarkAndTheTextByteForByte) {
  Device device;
  // LF, CR LF, a line end inside quotes and a non-ASCII letter together: if the export normalised
  // line ends or re-encoded the text, the byte comparison below would fail.
  const std::string text = "date,type,location\n2024-01-01,Cash,Café\r\n2024-01-02,Cash,\"a\nb\"\n";
  device.dialogs.answers = {device.path("out.csv")};
  EXPECT_EQ(device.call("export_csv", {text}), (Json{{"ok", true}, {"path", device.path("out.csv")}}));
  EXPECT_EQ(device.dialogs.last_file_name, "varnio_sessions.csv");
  EXPECT_EQ(device.dialogs.last_filters, (std::vector<std::string>{"CSV file (*.csv)", "All files (*.*)"}));
  // EF BB BF is the UTF-8 byte-order mark. It goes in front of the text exactly once and is not
  // part of what the caller passes.
  EXPECT_EQ(testing::read_bytes(device.path("out.csv")), "\xEF\xBB\xBF" + text);

  // Empty text: the mark alone; an existing file is emptied first.
  device.dialogs.answers = {Json::array({device.path("out.csv")})};
  // The file still holds the first export here, so finding exactly three bytes afterwards proves
  // that the old content is gone. The second argument only changes the name proposed in the
  // dialog, not the path written.
  EXPECT_EQ(device.call("export_csv", {"", "mine.csv"})["ok"], true);
  EXPECT_EQ(device.dialogs.last_file_name, "mine.csv");
  EXPECT_EQ(testing::read_bytes(device.path("out.csv")), "\xEF\xBB\xBF");
  EXPECT_EQ(device.nudges, 0);
}

TEST(ExportCsv, AppendsCsvOnlyToANameWithoutExtension) {
  // The rule looks at the last path component only, so the dot in "/d.x/" does not count. A
  // leading dot starts a name rather than an extension, hence ".hidden.csv", while a trailing dot
  // already counts as an extension and the name stays as it is. ".." has no extension either, so
  // it becomes "...csv".
  const std::pair<const char*, const char*> cases[] = {
      {"/d/sessions", "/d/sessions.csv"},   {"/d/.hidden", "/d/.hidden.csv"},
      {"/d/sessions.txt", "/d/sessions.txt"}, {"/d/sessions.", "/d/sessions."},
      {"/d.x/sessions", "/d.x/sessions.csv"}, {"/d/..", "/d/...csv"},
      {"/d/a.b.c", "/d/a.b.c"},
  };
  for (const auto& [chosen, expected] : cases) EXPECT_EQ(with_csv_extension(chosen), expected) << chosen;

  Device device;
  device.dialogs.answers = {device.path("report")};
  EXPECT_EQ(device.call("export_csv", {"x"}), (Json{{"ok", true}, {"path", device.path("report.csv")}}));
  // The \xBF escape ends here because x is not a hexadecimal digit. A text starting with a to f or
  // a digit would be taken into the escape and needs a separate literal.
  EXPECT_EQ(testing::read_bytes(device.path("report.csv")), "\xEF\xBB\xBFx");
}

TEST(ExportCsv, CancelsOrFailsWithoutWriting) {
  Device device;
  // A folder occupies the chosen name, so the export cannot put its file there. The name already
  // ends in .csv, so it is used unchanged.
  std::filesystem::create_directory(device.dir / "taken.csv");
  // One answer for each call below: dismissed, a name taken by a folder, and a path whose parent
  // folders do not exist.
  device.dialogs.answers = {nullptr, device.path("taken.csv"), device.path("no/such/folder/x.csv")};
  EXPECT_EQ(device.call("export_csv", {"x"}), CANCELLED);
  Json result = device.call("export_csv", {"x"});
  EXPECT_EQ(result["ok"], false);
  // The rest of the message is left open. Only the system's own reason has to be in it, so that
  // the user can see why the file was not written.
  EXPECT_NE(result["error"].get<std::string>().find("Is a directory"), std::string::npos) << result;
  result = device.call("export_csv", {"x"});
  EXPECT_NE(result["error"].get<std::string>().find("No such file or directory"), std::string::npos) << result;
  // Both failures must also clean up after themselves: no file with the temporary prefix may stay
  // behind in the device's folder.
  EXPECT_TRUE(names_starting_with(device.dir.path(), ".varnio-export").empty());
}

TEST(ExportCsv, ALinkAtTheChosenNameIsReplacedNotFollowed) {
  Device device;
  testing::write_bytes(device.path("elsewhere.txt"), "keep me");
  // The link sits at the name the export ends up with, not at the one the dialog answers: "report"
  // first gains ".csv" and only then meets the link.
  std::filesystem::create_symlink(device.path("elsewhere.txt"), device.path("report.csv"));
  device.dialogs.answers = {device.path("report")};
  EXPECT_EQ(device.call("export_csv", {"x"}), (Json{{"ok", true}, {"path", device.path("report.csv")}}));
  // Writing through the link would have changed this file. Together with the next two checks it
  // shows that the name itself now belongs to a new regular file.
  EXPECT_EQ(testing::read_bytes(device.path("elsewhere.txt")), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(device.path("report.csv")));
  EXPECT_EQ(testing::read_bytes(device.path("report.csv")), "\xEF\xBB\xBFx");
  EXPECT_TRUE(names_starting_with(device.dir.path(), ".varnio-export").empty());  // no temporary file left
}

TEST(ChooseImportFile, AnswersThePathWithoutImporting) {
  Device device;
  // None of these files exists. The path is handed back as chosen, so a bad path is not reported
  // here. As in an import, an array answer yields its first entry and null means cancelled.
  device.dialogs.answers = {Json::array({device.path("a.csv")}), nullptr, device.path("b.db")};
  EXPECT_EQ(device.call("choose_import_file", {"csv"}), (Json{{"ok", true}, {"path", device.path("a.csv")}}));
  EXPECT_EQ(device.dialogs.last_filters, (std::vector<std::string>{"CSV file (*.csv)", "All files (*.*)"}));
  EXPECT_EQ(device.call("choose_import_file", {"csv"}), CANCELLED);
  EXPECT_EQ(device.call("choose_import_file", {"db"})["path"], device.path("b.db"));
  EXPECT_EQ(device.dialogs.last_filters[0], "SQLite database (*.db;*.sqlite;*.sqlite3)");
  EXPECT_TRUE(names_starting_with(device.dir.path(), "varnio.db.safety-").empty());
  EXPECT_EQ(device.nudges, 0);
}

TEST(ExportSessionsCsv, WritesTheFilteredRecordsFromTheDatabase) {
  Device device;
  // The records cover a date without leading zeros, quotes and commas in a text, numbers whose
  // export text differs from how they are typed here (1e3, 1e-7), and one record that is deleted
  // before the export.
  const Json sessions[] = {
      {{"type", "Cash"}, {"buy_in", 100.25}, {"cash_out", 80.5}, {"date", "2024-5-7"},
       {"location", "Casino \"Royal\", Hall A"}, {"hours", 1.5}, {"big_blind", 0.5}},
      {{"type", "Cash"}, {"buy_in", 10}, {"cash_out", 30}, {"date", "2024-05-08"}, {"location", "Line\nbreak"}},
      {{"type", "Tournament"}, {"buy_in", 1e3}, {"cash_out", 0}, {"date", "2024-05-09"}, {"field_size", 250}},
      {{"type", "Cash"}, {"buy_in", 1e-7}, {"cash_out", 0.3}, {"date", "2024-05-10"}, {"location", "Caf\u00e9"}},
  };
  for (const Json& s : sessions) ASSERT_EQ(device.call("add_session", Json::array({s})), ok_result());
  // Ids count up from one in the new database, so 2 is the record with the line break. It must be
  // missing from the file and from the count of 3.
  ASSERT_EQ(device.call("delete_session", {2}), ok_result());
  // Adding and deleting may have raised the counter, so its value is kept here and compared after
  // the exports at the end.
  const int nudges = device.nudges;

  // The bytes earlier pages built from get_sessions: its order (dates as
  // text, so "2024-5-7" sorts above "2024-05-10"), CR LF.
  device.dialogs.answers = {device.path("all")};
  EXPECT_EQ(device.call("export_sessions_csv", {nullptr, nullptr}),
            (Json{{"ok", true}, {"path", device.path("all.csv")}, {"count", 3}}));
  EXPECT_EQ(device.dialogs.last_file_name, "varnio_sessions.csv");
  EXPECT_EQ(device.dialogs.last_filters, (std::vector<std::string>{"CSV file (*.csv)", "All files (*.*)"}));
  // Used in both expected files below. It carries no line end of its own, so each use adds CR LF.
  // The value entered as 1e3 is written as 1000.
  const std::string tournament = export_cells(
      {{"date", "2024-05-09"}, {"type", "Tournament"}, {"buy_in", "1000"}, {"cash_out", "0"}, {"field_size", "250"}});
  // Latest date first: "2024-5-7" leads because its sixth character, 5, is greater than the 0 of
  // "2024-05-10". The row of 2024-05-09 comes last.
  EXPECT_EQ(testing::read_bytes(device.path("all.csv")),
            "\xEF\xBB\xBF" + export_header() + "\r\n" +
                export_cells({{"date", "2024-5-7"}, {"type", "Cash"}, {"buy_in", "100.25"}, {"cash_out", "80.5"},
                              {"location", "\"Casino \"\"Royal\"\", Hall A\""}, {"hours", "1.5"},
                              {"big_blind", "0.5"}}) +
                "\r\n" +
                export_cells({{"date", "2024-05-10"}, {"type", "Cash"}, {"buy_in", "1e-7"}, {"cash_out", "0.3"},
                              {"location", "Caf\xC3\xA9"}}) +
                "\r\n" + tournament + "\r\n");

  device.dialogs.answers = {device.path("cash.csv")};
  // The filter leaves one record, and both the count and the file follow it. The header row is
  // written but not counted.
  EXPECT_EQ(device.call("export_sessions_csv", {Json{{"type", "Tournament"}}, "mine.csv"})["count"], 1);
  EXPECT_EQ(device.dialogs.last_file_name, "mine.csv");
  EXPECT_EQ(testing::read_bytes(device.path("cash.csv")),
            "\xEF\xBB\xBF" + export_header() + "\r\n" + tournament + "\r\n");

  // Dismissed: nothing written; a bad filter fails before any dialog shows.
  int shown = device.dialogs.shown;
  // Only one answer is scripted for two calls. The second call never reaches the dialog, which the
  // count of shown dialogs confirms.
  device.dialogs.answers = {nullptr};
  EXPECT_EQ(device.call("export_sessions_csv", {nullptr}), CANCELLED);
  EXPECT_EQ(device.call("export_sessions_csv", {"Cash"})["ok"], false);
  EXPECT_EQ(device.dialogs.shown, shown + 1);
  EXPECT_EQ(device.nudges, nudges) << "an export asks for no sync";
}

TEST(ExportSessionsCsv, NumbersReadAsJavaScriptWritesThem) {
  // Values from 1e-6 up to just below 1e21 are written in plain digits, values outside that range
  // with an exponent and an explicit sign: 1e20 is spelled out, 1e21 is "1e+21", 1e-7 stays
  // "1e-7". Negative zero loses its sign. The digits are the fewest that read back as the same
  // double, which is why 0.1 + 0.2 needs seventeen of them.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0"}, {-0.0, "0"}, {100.25, "100.25"}, {1000, "1000"}, {-3, "-3"}, {0.1 + 0.2, "0.30000000000000004"},
      {1e20, "100000000000000000000"}, {1e21, "1e+21"}, {123456789012345680000.0, "123456789012345680000"},
      {1e-6, "0.000001"}, {1e-7, "1e-7"}, {-1.5e-7, "-1.5e-7"}, {2.5e25, "2.5e+25"},
      {1.7976931348623157e308, "1.7976931348623157e+308"}, {5e-324, "5e-324"}, {0.000123, "0.000123"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(export_number_text(value), text) << text;
}

TEST(TransferOperations, WithoutAWindowTheDialogOperationsSaySo) {
  Device device(false);
  // Four operations need a dialog, and each is given arguments it would otherwise take, so the
  // failure comes from the missing dialogs. The answer must be an ordinary error result, not an
  // exception.
  for (const auto& [op, args] : {std::pair<const char*, Json>{"import_data", {"csv"}}, {"export_csv", {"csv"}},
                                  {"export_sessions_csv", {nullptr}}, {"choose_import_file", {"csv"}}}) {
    Json result = device.call(op, args);
    EXPECT_EQ(result["ok"], false) << op;
    EXPECT_NE(result["error"].get<std::string>().find("window"), std::string::npos) << result;
  }
  // Even the import gives up before it touches the database or copies it.
  EXPECT_TRUE(names_starting_with(device.dir.path(), "varnio.db.safety-").empty());
}

}  // namespace
}  // namespace varnio

namespace varnio {
namespace {

// Builds CSV text from records the way the page does: a header the import
// maps, quoted text, numbers as decimal text with a point.
std::string page_csv(const Json& records) {
  // Wraps the text in quotes and doubles each quote inside, so a"b becomes "a""b". Commas and line
  // breaks can then stay as they are.
  auto quote = [](const std::string& s) {
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
  };
  // Null becomes an empty cell, which keeps the later columns in their places. Numbers go through
  // dump() and stay unquoted.
  auto cell = [&](const Json& v) { return v.is_null() ? std::string() : v.is_string() ? quote(v) : v.dump(); };
  // These titles differ from the field names ("Buy-in" for buy_in), so the import has to map them.
  // Their order must match the order in which the loop below appends the cells.
  std::string text = "Date,Type,Buy-in,Cash-out,Location,Hours,Big blind,Field size\r\n";
  for (const Json& r : records)
    text += cell(r["date"]) + "," + cell(r["type"]) + "," + cell(r["buy_in"]) + "," + cell(r["cash_out"]) + "," +
            cell(r["location"]) + "," + cell(r["hours"]) + "," + cell(r["big_blind"]) + "," +
            cell(r["field_size"]) + "\r\n";
  return text;
}

// Keeps the fields that page_csv writes and drops the rest, such as what each database assigns
// itself, so records from two devices can be compared. The records are read through a const
// reference, where operator[] needs the key to exist: an unset field has to be present as null.
Json eight_fields(const Json& records) {
  Json out = Json::array();
  for (const Json& r : records) {
    Json fields = Json::object();
    for (const char* name : {"type", "buy_in", "cash_out", "location", "date", "hours", "big_blind", "field_size"})
      fields[name] = r[name];
    out.push_back(fields);
  }
  return out;
}

TEST(ExportCsv, AnExportImportsBackTheSameRecords) {
  Device from;
  // Each record holds something that is easily lost on the way: a quoted text with comma and line
  // break, an unpadded date, fields left unset, a very small number, a negative amount and
  // characters outside ASCII.
  const Json sessions[] = {
      {{"type", "Cash"}, {"buy_in", 100.5}, {"cash_out", 250}, {"date", "2024-05-01"},
       {"location", "Casino, \"Vegas\"\nstrip"}, {"hours", 3.25}, {"big_blind", 2}},
      {{"type", "Tournament"}, {"buy_in", 55}, {"cash_out", 0}, {"date", "2024-3-7"}, {"field_size", 180}},
      {{"type", "Cash"}, {"buy_in", 1e-7}, {"cash_out", -3}, {"date", "2024-02-29"}, {"location", "Café ☕"}},
  };
  for (const Json& s : sessions) ASSERT_EQ(from.call("add_session", Json::array({s})), ok_result());
  Json records = from.call("get_sessions", Json::array({nullptr}));

  from.dialogs.answers = {from.path("export")};
  ASSERT_EQ(from.call("export_csv", {page_csv(records), nullptr})["path"], from.path("export.csv"));

  // A second device with an empty database of its own, so nothing counts as a duplicate. The file
  // it reads lies in the first device's folder, which has to stay alive until the import is done.
  Device to;
  to.dialogs.answers = {from.path("export.csv")};
  EXPECT_EQ(to.call("import_data", {"csv"}), (Json{{"ok", true}, {"imported", 3}, {"skipped", 0}, {"duplicates", 0}, {"wallets_created", 0}}));
  // These are arrays, so the order of the records is compared as well as their fields.
  EXPECT_EQ(eight_fields(to.call("get_sessions", Json::array({nullptr}))), eight_fields(records));
}

// Texts a spreadsheet would run as a formula leave the export behind a single
// quote; numbers never do (a loss stays -5). The import of the export takes
// exactly that quote away: every text comes back as it was, a note that
// really begins with a quote included.
TEST(ExportSessionsCsv, FormulaLikeTextsAreGuardedAndComeBackExactly) {
  struct Case {
    const char* location;
    const char* notes;
    const char* location_cell;  // as written in the file
    const char* notes_cell;
  };
  // A text is guarded when its first character, after any leading quotes, is one of = + - @, a tab
  // or a carriage return. Leading quotes have to be looked past: "'=looks guarded already" is
  // written with two quotes, the import takes one away, and the original is back. "'quoted from
  // the start" gets no extra quote and must lose none. The cell with the carriage return is also
  // enclosed in double quotes, since that character could end a row.
  const Case cases[] = {
      {"=HYPERLINK(\"x\")", "+1 on the river", "\"'=HYPERLINK(\"\"x\"\")\"", "'+1 on the river"},
      {"-5 Club", "@everyone", "'-5 Club", "'@everyone"},
      {"Home", "\tindented", "Home", "'\tindented"},
      {"Home", "\rcarriage return", "Home", "\"'\rcarriage return\""},
      {"Home", "'quoted from the start", "Home", "'quoted from the start"},
      {"Home", "'=looks guarded already", "Home", "''=looks guarded already"},
      {"'-'", "''@", "''-'", "'''@"},
      {"Home", "a = b + c - d", "Home", "a = b + c - d"},
  };
  Device from;
  // Each record gets its own day, which ties it to its case in the file and in the map below. The
  // date is built with a fixed "0" before the day, so this works for at most nine cases.
  int day = 1;
  for (const Case& c : cases) {
    Json fields{{"type", "Cash"}, {"buy_in", 10}, {"cash_out", -5}, {"location", c.location}, {"notes", c.notes},
                {"date", "2024-05-0" + std::to_string(day++)}};
    ASSERT_EQ(from.call("add_session", Json::array({fields})), ok_result()) << c.location << " " << c.notes;
  }
  from.dialogs.answers = {from.path("out.csv")};
  ASSERT_EQ(from.call("export_sessions_csv", {nullptr, nullptr})["count"], std::size(cases));
  const std::string text = testing::read_bytes(from.path("out.csv"));
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The columns between and after them (stakes, tournament details, tags) are empty.
    std::string row = export_cells({{"date", "2024-05-0" + std::to_string(i + 1)},
                                    {"type", "Cash"},
                                    {"buy_in", "10"},
                                    {"cash_out", "-5"},
                                    {"location", cases[i].location_cell},
                                    {"notes", cases[i].notes_cell}}) +
                      "\r\n";
    // Searched for rather than compared in place, because the export lists the latest date first
    // while the cases run from the earliest. The row begins with its unique date and ends with CR
    // LF, so a match covers it entirely.
    EXPECT_NE(text.find(row), std::string::npos) << row << "\nin\n" << text;
  }

  Device to;
  to.dialogs.answers = {from.path("out.csv")};
  ASSERT_EQ(to.call("import_data", {"csv"}), (Json{{"ok", true}, {"imported", std::size(cases)}, {"skipped", 0}, {"duplicates", 0}, {"wallets_created", 0}}));
  // Keyed by date because every case has a different one. The values stay Json, so a null would
  // not pass for an empty text.
  auto texts = [](Device& device) {
    std::map<std::string, std::pair<Json, Json>> by_date;
    for (const Json& r : device.call("get_sessions", Json::array({nullptr})))
      by_date[r["date"].get<std::string>()] = {r["location"], r["notes"]};
    return by_date;
  };
  EXPECT_EQ(texts(to), texts(from));
  // Two empty maps would also be equal, so the size is checked as well.
  EXPECT_EQ(texts(to).size(), std::size(cases));
  // The amounts must arrive as numbers: a guard quote in front of -5 would have kept the row from
  // matching here.
  EXPECT_EQ(testing::query_value(to.db_file, "SELECT count(*) FROM sessions WHERE cash_out = -5"), std::size(cases));
}

// Line ends inside a text (LF, CR, CR LF) are written inside a quoted cell:
// each record reads back as one record with every text as it was.
TEST(ExportSessionsCsv, LineEndsInsideTextsStayInsideTheirRecord) {
  const char* const texts[] = {"first\nsecond", "first\rsecond", "first\r\nsecond", "ends with a line end\n"};
  Device from;
  for (const char* text : texts)
    ASSERT_EQ(from.call("add_session", Json::array({Json{{"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2},
                                                          {"date", "2024-05-01"}, {"location", text}, {"notes", text}}})),
              ok_result())
        << text;
  from.dialogs.answers = {from.path("out.csv")};
  ASSERT_EQ(from.call("export_sessions_csv", {nullptr, nullptr})["count"], std::size(texts));
  const std::string text = testing::read_bytes(from.path("out.csv")).substr(3);  // after the byte-order mark
  // The file is parsed directly first, so a fault in the export shows up here even if the import
  // happened to make up for it.
  const std::vector<CsvRecord> records = read_csv(text);
  ASSERT_EQ(records.size(), 1 + std::size(texts)) << text;
  // All four records share one date, so no order is assumed between them. A multiset still notices
  // a text that appears twice or is missing.
  std::multiset<std::string> locations, notes;
  for (size_t r = 1; r < records.size(); ++r) {
    // Stops the test before the fixed indexes below could reach past a short row. A line break
    // that split a record would show here or in the record count above.
    ASSERT_EQ(records[r].size(), static_cast<size_t>(EXPORT_COLUMN_COUNT)) << r;
    // Column 4, counted from zero, holds the location and column 11 the notes. Both numbers have
    // to follow any change in the order of the export columns.
    locations.insert(records[r][4]);
    notes.insert(records[r][11]);
  }
  const std::multiset<std::string> expected(std::begin(texts), std::end(texts));
  EXPECT_EQ(notes, expected);
  std::multiset<std::string> stored_locations;
  for (const Json& r : from.call("get_sessions", Json::array({nullptr})))
    stored_locations.insert(r["location"].get<std::string>());
  EXPECT_EQ(locations, stored_locations);

  Device to;
  to.dialogs.answers = {from.path("out.csv")};
  // The four records agree in date, type and amounts and differ in their texts alone, yet none of
  // them may be counted as a duplicate.
  ASSERT_EQ(to.call("import_data", {"csv"}), (Json{{"ok", true}, {"imported", std::size(texts)}, {"skipped", 0}, {"duplicates", 0}, {"wallets_created", 0}}));
  std::multiset<std::string> imported_locations, imported_notes;
  for (const Json& r : to.call("get_sessions", Json::array({nullptr}))) {
    imported_locations.insert(r["location"].get<std::string>());
    imported_notes.insert(r["notes"].get<std::string>());
  }
  EXPECT_EQ(imported_notes, expected);
  EXPECT_EQ(imported_locations, locations);  // as stored (a location is trimmed when saved)
}

}  // namespace
}  // namespace varnio
