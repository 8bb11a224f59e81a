// Import from another SQLite file: what is read, what is left alone, and how
// the failures of the source and of the local database are worded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "transfer/import_db.hpp"
#include "transfer/import_db_seam.hpp"
#include "store/schema.hpp"
#include "tests/support/files.hpp"
#include "tests/support/wallet_calls.hpp"
#include "tests/support/local_device.hpp"

namespace varnio {
namespace {

using testing::imported;
using testing::LocalDevice;
using testing::names_starting_with;
using testing::query_value;

// An omitted choice still goes out as an explicit null, so the call carries both arguments each
// time. With null, rows equal to a live record are left out, so a test that expects them stored
// has to pass "import".
Json import_db(LocalDevice& device, const std::filesystem::path& path, const Json& duplicates = nullptr) {
  return device.call("import_from_db", Json::array({path.string(), duplicates}));
}

// Runs against a new file or an existing one: some tests use it to alter the database of a
// LocalDevice directly, past the program's own calls. The connection is local to this function, so
// it is closed before an import opens the same file.
void make_source(const std::filesystem::path& path, const std::string& sql) {
  Connection conn(path.string());
  conn.exec(sql);
  conn.commit();
}

TEST(ImportDb, ADatabaseOfThisProgramComesInAsNewLiveRecords) {
  LocalDevice source;
  Json fields{{"type", "Tournament"}, {"buy_in", 50}, {"cash_out", 400}, {"location", "Club"},
              {"date", "2024-05-01"}, {"hours", 4}, {"big_blind", 2}, {"field_size", 80}};
  ASSERT_EQ(source.call("add_session", Json::array({fields})), ok_result());
  // Same fields a second time. Both rows must still come in below, because rows repeated within
  // one source are not duplicates of each other.
  ASSERT_EQ(source.call("add_session", Json::array({fields})), ok_result());
  ASSERT_EQ(source.call("delete_session", Json::array({1})), ok_result());
  // Gives the source rows a sync time, so that the null synced_at checked further down shows the
  // import dropping it rather than finding none.
  make_source(source.db_file, "UPDATE sessions SET synced_at=updated_at");

  LocalDevice device;
  EXPECT_EQ(import_db(device, source.db_file), imported(2, 0));
  // One nudge covers the whole import, not one for each row.
  EXPECT_EQ(device.nudges, 1);
  EXPECT_EQ(device.last_nudge, "import");
  Json rows = device.call("get_sessions", Json::array({nullptr}));
  ASSERT_EQ(rows.size(), 2u);  // the tombstone is live here
  // Record fields come across unchanged, while the identity does not: synced_at is empty and each
  // uuid is one the source has never held.
  for (const Json& row : rows) {
    EXPECT_EQ(row["type"], "Tournament");
    EXPECT_EQ(row["field_size"], 80);
    EXPECT_EQ(row["hours"], 4.0);
    EXPECT_EQ(row["synced_at"], nullptr);
    EXPECT_EQ(query_value(source.db_file, "SELECT count(*) FROM sessions WHERE uuid='" +
                                              row["uuid"].get<std::string>() + "'"),
              0);
  }
  EXPECT_EQ(names_starting_with(device.dir.path(), "varnio.db.safety-import-").size(), 1u);
}

// Unknown columns (id, extra) are ignored and absent ones become NULL. A row that lacks a usable
// type or amount is counted as skipped and does not fail the import.
TEST(ImportDb, ReadsOnlyColumnsNamedExactlyLikeTheFields) {
  LocalDevice device;
  auto old = device.dir / "old.db";
  // The type column is declared without a type, so SQLite keeps 0 and 5 as integers. REAL affinity
  // likewise leaves a blob as it is, so the last row arrives with a blob for its buy_in.
  make_source(old,
              "CREATE TABLE sessions(id INTEGER PRIMARY KEY, type, buy_in REAL, cash_out REAL, location TEXT,"
              " date TEXT, extra TEXT);"
              "INSERT INTO sessions VALUES(7,'Cash',10,25,' Bar ','2024-01-01','x'),"
              "(8, 0, 10, 25, NULL, '2024-01-02', 'x'),"            // a numeric zero type reads as none
              "(9, 5, 10, 25, NULL, '2024-01-03', 'x'),"            // a non-zero number is no type
              "(10,'Cash','10',' 20 ',NULL,'2024-01-04','x'),"     // amounts as text are read
              "(11,'Cash',x'3130',25,NULL,'2024-01-05','x')");     // a blob is not a number
  // Rows 7 and 10 go in; 8, 9 and 11 are skipped.
  EXPECT_EQ(import_db(device, old), imported(2, 3));
  EXPECT_EQ(query_value(device.db_file, "SELECT location FROM sessions WHERE date='2024-01-01'"), "Bar");
  EXPECT_EQ(query_value(device.db_file, "SELECT hours IS NULL AND field_size IS NULL FROM sessions LIMIT 1"), 1);
  EXPECT_EQ(query_value(device.db_file, "SELECT cash_out FROM sessions WHERE date='2024-01-04'"), 20.0);

  auto capital = device.dir / "capital.db";
  make_source(capital,
              "CREATE TABLE sessions(Type TEXT, buy_in REAL, cash_out REAL, date TEXT);"
              "INSERT INTO sessions VALUES('Cash',1,2,'2024-01-01')");
  // SQL would match Type to type regardless of case, but the import compares names exactly, so
  // this row has no type and is skipped. The other columns do match, which is why the file is not
  // refused outright as nocols.db is in a later test.
  EXPECT_EQ(import_db(device, capital), imported(0, 1));
}

// The field_size column has no declared type, so integers, reals and text reach the import as
// written. Cutting toward zero gives 12.9 -> 12 and '-3.5' -> -3, where rounding down would give
// -4.
TEST(ImportDb, FieldSizesAreCutTowardZeroAndBeyond64BitsStopTheImport) {
  LocalDevice device;
  auto sizes = device.dir / "sizes.db";
  make_source(sizes,
              "CREATE TABLE sessions(type TEXT, buy_in REAL, cash_out REAL, date TEXT, field_size);"
              "INSERT INTO sessions VALUES('T',1,2,'2024-01-01',9223372036854775807),"
              "('T',1,2,'2024-01-02',12.9),('T',1,2,'2024-01-03','-3.5'),('T',1,2,'2024-01-04',0)");
  EXPECT_EQ(import_db(device, sizes), imported(4, 0));
  // The largest 64-bit integer must come through exactly; a detour through double would round it
  // up to 2^63. It belongs to the earliest date, which the listing puts last.
  EXPECT_EQ(device.call("get_sessions", Json::array({nullptr}))[3]["field_size"], INT64_MAX);
  EXPECT_EQ(query_value(device.db_file, "SELECT group_concat(field_size) FROM sessions"),
            "9223372036854775807,12,-3,0");

  auto huge = device.dir / "huge.db";
  // 1e19 lies above the 64-bit maximum of about 9.22e18. The row before it is valid, so this also
  // shows what happens to rows already read when a later one stops the import.
  make_source(huge,
              "CREATE TABLE sessions(type TEXT, buy_in REAL, cash_out REAL, date TEXT, field_size);"
              "INSERT INTO sessions VALUES('T',1,2,'2024-01-01',1),('T',1,2,'2024-01-02',1e19)");
  Json result = import_db(device, huge);
  EXPECT_EQ(result["ok"], false);
  EXPECT_NE(result["error"].get<std::string>().find("too large"), std::string::npos) << result;
  // Still the four rows of the first file: the valid row of huge.db was not kept.
  EXPECT_EQ(query_value(device.db_file, "SELECT count(*) FROM sessions"), 4);
}

TEST(ImportDb, SourceProblemsAreWordedAndLeaveNoCopy) {
  LocalDevice device;
  const auto& dir = device.dir;
  testing::write_bytes(dir / "zero.db", "");
  testing::write_bytes(dir / "text.db", "date,type\n2024-01-01,Cash\n");
  std::filesystem::create_directory(dir / "folder.db");
  make_source(dir / "other.db", "CREATE TABLE games(id INTEGER)");
  make_source(dir / "nocols.db", "CREATE TABLE sessions(a, b); INSERT INTO sessions VALUES(1,2)");
  // SQLite takes a zero-byte file for an empty database, so zero.db lacks only the table, while
  // text.db is no database at all. A sessions table with no known column gets the same wording as
  // a file that cannot be opened.
  const std::pair<const char*, const char*> cases[] = {
      {"zero.db", NO_SESSIONS_TABLE}, {"other.db", NO_SESSIONS_TABLE}, {"text.db", NOT_A_DATABASE},
      {"missing.db", NOT_A_DATABASE}, {"folder.db", NOT_A_DATABASE},   {"nocols.db", NOT_A_DATABASE},
  };
  for (const auto& [name, message] : cases)
    EXPECT_EQ(import_db(device, dir / name), (Json{{"ok", false}, {"error", message}})) << name;
  // The shorter prefix matches copies made for whatever reason, not only those of an import.
  EXPECT_TRUE(names_starting_with(dir.path(), "varnio.db.safety-").empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.db"));  // read-only: nothing is created
  EXPECT_EQ(testing::read_bytes(dir / "zero.db"), "");
  EXPECT_EQ(device.nudges, 0);
}

TEST(ImportDb, APathWithHashPercentAndQuestionMarkOpensThatFile) {
  LocalDevice device;
  const char* table = "CREATE TABLE sessions(type TEXT, buy_in REAL, cash_out REAL, date TEXT);";
  // In an SQLite URI, # starts the fragment, ? starts the query and %25 stands for a percent sign.
  // Left unescaped, this name would be cut to "a"; with only the # escaped it would become
  // "a#b%c". Each file holds a different date, so the stored date tells which one was opened.
  make_source(device.dir / "a#b%25c?.db", std::string(table) + "INSERT INTO sessions VALUES('Cash',1,2,'2024-01-01')");
  // Files that a careless file name would open instead.
  make_source(device.dir / "a", std::string(table) + "INSERT INTO sessions VALUES('Cash',1,2,'2024-01-02')");
  make_source(device.dir / "a#b%c", std::string(table) + "INSERT INTO sessions VALUES('Cash',1,2,'2024-01-03')");
  EXPECT_EQ(import_db(device, device.dir / "a#b%25c?.db"), imported(1, 0));
  EXPECT_EQ(query_value(device.db_file, "SELECT date FROM sessions"), "2024-01-01");
}

// The source is good, so the failure comes from the local side. Its text must stay the engine's
// own and not turn into NO_SESSIONS_TABLE, which speaks of the source file.
TEST(ImportDb, ALocalDatabaseErrorKeepsTheEngineMessage) {
  LocalDevice source;
  Json fields{{"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2}, {"date", "2024-05-01"}};
  ASSERT_EQ(source.call("add_session", Json::array({fields})), ok_result());
  LocalDevice device;
  Connection(device.db_file).exec("DROP TABLE sessions");
  EXPECT_EQ(import_db(device, source.db_file), (Json{{"ok", false}, {"error", "no such table: sessions"}}));
}

TEST(ImportDb, ASourceLockedByAnotherProgramIsNotRead) {
  LocalDevice source;
  Json fields{{"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2}, {"date", "2024-05-01"}};
  ASSERT_EQ(source.call("add_session", Json::array({fields})), ok_result());
  Connection holder(source.db_file);
  // An exclusive transaction shuts out readers too. The holder lives until the end of the test, so
  // the lock outlasts the import's wait.
  holder.exec("BEGIN EXCLUSIVE");

  LocalDevice device;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(import_db(device, source.db_file), (Json{{"ok", false}, {"error", NOT_A_DATABASE}}));
  // The message is the same as for an unreadable file, so only the elapsed time shows that the
  // import waited first.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4500));  // it waited for the lock
  EXPECT_EQ(query_value(device.db_file, "SELECT count(*) FROM sessions"), 0);
}

}  // namespace
}  // namespace varnio

namespace varnio {
namespace {

TEST(ImportDb, OnlyARealTableIsReadAndCraftedFilesHitTheLimits) {
  LocalDevice device;
  const char* columns = "type TEXT, buy_in REAL, cash_out REAL, date TEXT";
  // A few kilobytes that would otherwise compute rows without end.
  make_source(device.dir / "endless.db",
              "CREATE VIEW sessions AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n) "
              "SELECT 'Cash' AS type, 1 AS buy_in, 2 AS cash_out, '2024-01-01' AS date FROM n");
  // One value past the length limit (2 MB of text where the limit is 1 MB).
  make_source(device.dir / "huge_value.db",
              std::string("CREATE TABLE sessions(") + columns + ", location TEXT);" +
                  "INSERT INTO sessions VALUES('Cash',1,2,'2024-01-01',printf('%.*c',2000000,'x'))");
  // The recursion runs here, while the file is built; the import then scans 3000 plain stored
  // rows.
  make_source(device.dir / "many.db", std::string("CREATE TABLE sessions(") + columns +
                                          ");"
                                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n LIMIT 3000) "
                                          "INSERT INTO sessions SELECT 'Cash',1,2,'2024-01-01' FROM n");
  const std::pair<const char*, std::string> cases[] = {
      {"endless.db", "The 'sessions' of that file is not a table; only a table can be imported."},
      {"huge_value.db", "That file holds a value larger than an import accepts (1000000 bytes)."},
  };
  for (const auto& [name, message] : cases)
    EXPECT_EQ(import_db(device, device.dir / name), (Json{{"ok", false}, {"error", message}})) << name;

  ImportLimits few_steps;
  // About 6 steps for each of the 3000 rows, too few to finish. The limits are a parameter of
  // import_from_db itself, hence the direct call below.
  few_steps.max_steps = 20000;
  EXPECT_EQ(import_from_db(device.db_file, (device.dir / "many.db").string(), nullptr, few_steps),
            (Json{{"ok", false}, {"error", "Reading that file's sessions table takes too long; nothing was imported."}}));
  EXPECT_EQ(query_value(device.db_file, "SELECT count(*) FROM sessions"), 0);
  // The same file goes in whole under the default limits, so it was the step count that stopped it
  // above, not its content.
  EXPECT_EQ(import_db(device, device.dir / "many.db"), imported(3000, 0));
}

TEST(ImportDb, TheProgramsOwnDatabaseImportsIntoItself) {
  // Rows are read while they are inserted: the read must let go of the file
  // before the insert commits into that same file.
  LocalDevice device;
  Json fields{{"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2}, {"date", "2024-05-01"}};
  ASSERT_EQ(device.call("add_session", Json::array({fields})), ok_result());
  ASSERT_EQ(device.call("add_session", Json::array({fields})), ok_result());
  // Each row equals a live record, itself, so the default choice would insert nothing. With
  // "import" both are stored and still counted as duplicates: 2 + 2 rows, each with its own uuid.
  EXPECT_EQ(import_db(device, device.db_file, "import"), imported(2, 0, 2));
  EXPECT_EQ(query_value(device.db_file, "SELECT count(DISTINCT uuid) FROM sessions"), 4);
}

// The live file imported into itself reads from a snapshot, so the insert
// never waits on a read lock of its own file: the import ends with every row
// doubled, and a save made while it runs (from another connection) goes
// through, waiting at most for the import's commit. When the save fails, the
// import is stopped at its next row rather than awaited.
TEST(ImportDb, TheLiveFileImportsIntoItselfWhileASaveGoesThrough) {
  // Must equal the 20000 written in the SQL below, where the recursion adds rows while i < 20000
  // and so ends at exactly that number.
  constexpr int64_t ROWS = 20000;
  LocalDevice device;
  make_source(device.db_file,
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
              "INSERT INTO sessions(type, buy_in, cash_out, location, date, uuid, updated_at) "
              "SELECT 'Cash', i, i * 2, 'Club ' || (i % 50), '2024-05-01', lower(hex(randomblob(16))), "
              "'2024-05-01T00:00:00.000Z' FROM n");
  std::promise<void> halfway;
  std::atomic<bool> abandon{false};
  // Called on the importing thread with the running count of rows read. The count equals ROWS / 2
  // once, which matters because a promise can be set only once. abandon is atomic since the test's
  // thread writes it while this one reads it.
  varnio::test_seam::source_row_read = [&](int64_t read) {
    if (read == ROWS / 2) halfway.set_value();
    if (abandon) throw std::runtime_error("stopped by the test");
  };
  // The hook refers to local variables, so it must be cleared before they go. Destruction runs in
  // reverse order: the future declared below waits for its thread first, then this clears the
  // hook, then the flag and the promise end.
  struct Reset {
    ~Reset() { varnio::test_seam::source_row_read = nullptr; }
  } reset;

  // launch::async forces a thread of its own. A deferred launch would not start until get(), and
  // the wait for the halfway mark would never end.
  auto import = std::async(std::launch::async, [&] {
    return import_from_db(device.db_file, device.db_file, [](const std::string&) {}, {}, {Duplicates::Import});
  });
  halfway.get_future().wait();
  Json saved = device.call("add_session", Json::array({Json{{"type", "Cash"}, {"buy_in", 7}, {"cash_out", 9},
                                                            {"date", "2024-06-01"}}}));
  abandon = saved != ok_result();
  // Joins the import, so the counts below see its committed rows.
  Json result = import.get();

  EXPECT_EQ(saved, ok_result());
  EXPECT_EQ(result, imported(ROWS, 0, ROWS));
  // 20000 original rows, 20000 imported and the one saved meanwhile: 40001. That extra row is
  // absent from the import's own counts.
  EXPECT_EQ(query_value(device.db_file, "SELECT count(*) FROM sessions"), 2 * ROWS + 1);
  EXPECT_EQ(query_value(device.db_file, "SELECT count(DISTINCT uuid) FROM sessions"), 2 * ROWS + 1);
  EXPECT_TRUE(names_starting_with(device.dir.path(), "varnio.db.copying-").empty());  // the snapshot is gone
  EXPECT_EQ(names_starting_with(device.dir.path(), "varnio.db.safety-import-").size(), 1u);
}

// The live file reached by another name (a symbolic link, a hard link, a path
// through "..") is the live file too.
TEST(ImportDb, TheLiveFileUnderAnotherNameIsReadFromASnapshot) {
  LocalDevice device;
  Json fields{{"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2}, {"date", "2024-05-01"}};
  ASSERT_EQ(device.call("add_session", Json::array({fields})), ok_result());
  std::filesystem::create_symlink(device.db_file, device.dir / "link.db");
  // A hard link is a second name for the same file, not a pointer to the first, so resolving paths
  // cannot reveal it; the files themselves must be compared.
  std::filesystem::create_hard_link(device.db_file, device.dir / "hard.db");
  std::filesystem::create_directory(device.dir / "sub");
  // Rows in the live file before each pass. Each import doubles them, so the three names see 1, 2
  // and 4.
  int64_t expected = 1;
  for (const char* name : {"link.db", "hard.db", "sub/../varnio.db"}) {
    SCOPED_TRACE(name);
    std::atomic<int64_t> rows_read{0};
    bool file_free = false;
    varnio::test_seam::source_row_read = [&](int64_t read) {
      rows_read = read;
      // Probe on the first row only: later the import may hold the file for its own inserts.
      if (read != 1) return;
      // Before the first insert nothing holds the file's lock: a read of the
      // file itself would (its shared lock shuts out an exclusive one).
      Connection other(device.db_file, 0);
      other.exec("BEGIN EXCLUSIVE");
      // Gives the lock back, or the import could not write its rows.
      other.rollback();
      file_free = true;
    };
    Json result = import_db(device, device.dir / name, "import");
    // The hook refers to variables of this pass, so it is cleared before they go out of scope.
    varnio::test_seam::source_row_read = nullptr;
    EXPECT_EQ(result, imported(expected, 0, expected));
    // Exactly the rows present at the start: those inserted during the pass are not read back.
    EXPECT_EQ(rows_read, expected);
    EXPECT_TRUE(file_free);
    expected *= 2;
  }
}

}  // namespace
}  // namespace varnio
