// The insert step that the three imports share: one safety copy, one
// transaction, one commit, and a nudge only after a commit that stored a record.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "store/schema.hpp"
#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"
#include "transfer/import_insert.hpp"

using namespace varnio;
using varnio::testing::names_starting_with;
using varnio::testing::query_value;
using varnio::testing::TempDir;

namespace {

struct InsertRun {
  ImportCounts counts;
  std::vector<std::string> nudges;
  size_t copies = 0;
  int64_t stored = 0;
};

// Runs the insert step over a source that answers `rows` in turn, each
// record with a buy-in of its position.
InsertRun insert(const std::vector<NextRow>& rows) {
  TempDir dir;
  const std::string db = (dir / "log.db").string();
  init_db(db);
  InsertRun run;
  size_t at = 0;
  run.counts = insert_records(
      db,
      [&](RecordValues& record) {
        if (at == rows.size()) return NextRow::End;
        record.type = "Cash";
        record.date = "2024-05-01";
        record.buy_in = static_cast<double>(at);
        return rows[at++];
      },
      [&](const std::string& reason) { run.nudges.push_back(reason); });
  run.copies = names_starting_with(dir.path(), "log.db.safety-import-").size();
  run.stored = query_value(db, "SELECT COUNT(*) FROM sessions").get<int64_t>();
  return run;
}

}  // namespace

TEST(ImportInsert, CountsStoresAndNudgesOnlyAfterARecordWentIn) {
  using R = NextRow;
  const struct {
    const char* what;
    std::vector<NextRow> rows;
    int64_t imported, skipped;
    size_t nudges;
  } cases[] = {
      {"no rows", {}, 0, 0, 0},
      {"only skipped rows", {R::Skipped, R::Skipped}, 0, 2, 0},
      {"records and skips", {R::Record, R::Skipped, R::Record}, 2, 1, 1},
  };
  for (const auto& c : cases) {
    InsertRun run = insert(c.rows);
    EXPECT_EQ(run.counts.imported, c.imported) << c.what;
    EXPECT_EQ(run.counts.skipped, c.skipped) << c.what;
    EXPECT_EQ(run.stored, c.imported) << c.what;
    EXPECT_EQ(run.copies, 1u) << c.what << ": the safety copy comes first, whatever the file holds";
    EXPECT_EQ(run.nudges, std::vector<std::string>(c.nudges, "import")) << c.what;
  }
}

TEST(ImportInsert, AFailingSourceLeavesNothingOfTheImportBehind) {
  TempDir dir;
  const std::string db = (dir / "log.db").string();
  init_db(db);
  int calls = 0, nudges = 0;
  auto source = [&](RecordValues& record) {
    if (++calls == 3) throw std::runtime_error("the file went away");
    record.type = "Cash";
    record.date = "2024-05-01";
    return NextRow::Record;
  };
  EXPECT_THROW(insert_records(db, source, [&](const std::string&) { ++nudges; }), std::runtime_error);
  EXPECT_EQ(query_value(db, "SELECT COUNT(*) FROM sessions"), 0) << "the two records before the failure are gone";
  EXPECT_EQ(nudges, 0);
  EXPECT_EQ(names_starting_with(dir.path(), "log.db.safety-import-").size(), 1u);
}

namespace {
// The log's index definitions, by name, as the engine keeps them.
std::string index_definitions(const std::string& db) {
  Connection conn(db);
  Statement rows = conn.prepare("SELECT name, sql FROM sqlite_master WHERE type='index' AND tbl_name='sessions' "
                                "AND sql IS NOT NULL ORDER BY name");
  std::string all;
  while (rows.step()) all += rows.text(0) + ": " + rows.text(1) + "\n";
  return all;
}
}  // namespace

// Into an empty log the indexes are made after the rows: whatever the
// import ends with, the log has the same indexes as before and they serve
// the reads (the engine's own check finds every row in every index).
TEST(ImportInsert, TheIndexesComeOutTheSameIntoAnEmptyLogOrNot) {
  const struct {
    const char* what;
    bool log_empty;
    int fail_at;  // the source throws at this call; 0 never
    int64_t stored;
  } cases[] = {
      {"an empty log", true, 0, 500},
      {"an empty log, the import failing", true, 300, 0},
      {"a log with records", false, 0, 501},
      {"a log with records, the import failing", false, 300, 1},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string db = (dir / "log.db").string();
    init_db(db);
    const std::string before = index_definitions(db);
    ASSERT_NE(before.find("idx_sessions_uuid"), std::string::npos);
    if (!c.log_empty) {
      Connection conn(db);
      conn.exec("INSERT INTO sessions(type, buy_in, cash_out, date, uuid, updated_at) "
                "VALUES('Cash', 1, 2, '2020-01-01', 'u', '2020-01-01T00:00:00.000Z')");
      conn.commit();
    }
    int calls = 0;
    auto source = [&](RecordValues& record) {
      if (++calls == c.fail_at) throw std::runtime_error("the file went away");
      if (calls > 500) return NextRow::End;
      record.type = calls % 2 ? "Cash" : "Tournament";
      record.date = "2024-05-" + std::to_string(10 + calls % 20);
      record.game = calls % 3 ? std::optional<std::string>("NLH") : std::nullopt;
      return NextRow::Record;
    };
    if (c.fail_at)
      EXPECT_THROW(insert_records(db, source, nullptr), std::runtime_error) << c.what;
    else
      EXPECT_EQ(insert_records(db, source, nullptr).imported, 500) << c.what;
    EXPECT_EQ(index_definitions(db), before) << c.what;
    EXPECT_EQ(query_value(db, "SELECT COUNT(*) FROM sessions"), c.stored) << c.what;
    EXPECT_EQ(query_value(db, "PRAGMA integrity_check"), "ok") << c.what;
    EXPECT_EQ(query_value(db, "SELECT COUNT(*) FROM sessions INDEXED BY idx_sessions_game WHERE game='NLH'"),
              c.fail_at ? 0 : 334)  // the calls from 1 to 500 that are not multiples of 3
        << c.what;
  }
}
