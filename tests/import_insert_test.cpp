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

// What one run left behind, gathered while the temporary directory still exists, since that goes
// away when insert() returns.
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
        // The position stays at the end, so a further call would get End again.
        if (at == rows.size()) return NextRow::End;
        record.type = "Cash";
        record.date = "2024-05-01";
        record.buy_in = static_cast<double>(at);
        // The record is filled in even when the answer is Skipped, so a skipped row that was
        // stored by mistake would show up in the row count.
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
  // The first two cases finish normally but store nothing, which separates a nudge for a finished
  // import from a nudge for a stored record.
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
    // Builds the expected list by repeating "import" as often as the case says: two stored records
    // still give a single nudge.
    EXPECT_EQ(run.nudges, std::vector<std::string>(c.nudges, "import")) << c.what;
  }
}

// The source throws on its third call, when two records have already been handed over. The
// exception must reach the caller, with the transaction undone and no nudge sent.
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
  // The safety copy outlives the failure, as it was taken before the first row was asked for.
  EXPECT_EQ(names_starting_with(dir.path(), "log.db.safety-import-").size(), 1u);
}
