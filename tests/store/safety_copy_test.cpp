// Safety copies: naming, a faithful copy, pruning across reasons, and the read
// lock that keeps other connections from committing mid-copy.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <atomic>
#include <cstdio>
#include <regex>
#include <thread>

#include "store/safety_copy.hpp"
#include "store/safety_copy_seam.hpp"
#include "store/schema.hpp"
#include "store/wipe.hpp"
#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"

namespace varnio {
namespace {

namespace fs = std::filesystem;
using testing::names_starting_with;
using testing::TempDir;

std::string make_db(const TempDir& dir, int rows = 3) {
  std::string db = (dir / "varnio.db").string();
  init_db(db);
  Connection conn(db);
  for (int i = 0; i < rows; ++i)
    conn.exec("INSERT INTO sessions(type,buy_in,cash_out,date) VALUES('Cash',1,2,'2024-01-01')");
  conn.commit();
  return db;
}

// A file that passes for a copy this program wrote: SQLite's header first.
void plant_copy(const fs::path& path) { testing::write_bytes(path, std::string("SQLite format 3\0", 16) + "rest"); }

int64_t row_count(const std::string& db) {
  return testing::query_value(db, "SELECT count(*) FROM sessions").get<int64_t>();
}

TEST(SafetyCopy, WithoutADatabaseFileMakesNothing) {
  TempDir dir;
  testing::write_bytes(dir / "varnio.db.safety-wipe-20200101-000000", "old");
  for (int i = 0; i < 7; ++i) testing::write_bytes(dir / ("varnio.db.safety-x" + std::to_string(i)), "");
  EXPECT_EQ(take_safety_copy((dir / "varnio.db").string(), "wipe"), std::nullopt);
  EXPECT_EQ(names_starting_with(dir.path(), "varnio.db").size(), 8u);  // nothing created, nothing pruned
}

TEST(SafetyCopy, CopiesBytesPermissionsAndTimesUnderAStampedName) {
  TempDir dir;
  std::string db = make_db(dir);
  ASSERT_EQ(::chmod(db.c_str(), 0640), 0);
  const struct timespec times[2] = {{1600000000, 123456789}, {1500000000, 987654321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, db.c_str(), times, 0), 0);

  auto copy = take_safety_copy(db, "wipe");
  ASSERT_TRUE(copy);
  EXPECT_TRUE(std::regex_match(*copy, std::regex(std::regex_replace(db, std::regex("[.]"), "\\.") +
                                                  "\\.safety-wipe-[0-9]{8}-[0-9]{6}-[0-9]{3}")))
      << *copy;
  struct stat st {};
  ASSERT_EQ(::stat(copy->c_str(), &st), 0);
  EXPECT_EQ(testing::read_bytes(*copy), testing::read_bytes(db));
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_atim.tv_sec, 1600000000);
  EXPECT_EQ(st.st_atim.tv_nsec, 123456789);
  EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
}

TEST(SafetyCopy, PrunesToSixAcrossReasonsOldestStampFirst) {
  TempDir dir;
  std::string db = make_db(dir);
  // Six older copies: one without a stamp, and two of different reasons that share a stamp.
  for (const char* name : {"varnio.db.safety-notes", "varnio.db.safety-wipe-20200101-000000",
                           "varnio.db.safety-import-20200101-000000", "varnio.db.safety-wipe-20200102-000000",
                           "varnio.db.safety-import-20200103-000000", "varnio.db.safety-wipe-20200104-000000"})
    plant_copy(dir / name);
  // Names of other files are never touched.
  testing::write_bytes(dir / "other.db.safety-wipe-20000101-000000", "");
  testing::write_bytes(dir / "varnio.db.safetyX", "");

  auto first = take_safety_copy(db, "import");
  ASSERT_TRUE(first);
  auto copies = names_starting_with(dir.path(), "varnio.db.safety-");
  EXPECT_EQ(copies.size(), 6u);
  EXPECT_EQ(std::count(copies.begin(), copies.end(), "varnio.db.safety-notes"), 0);  // stampless goes first

  auto second = take_safety_copy(db, "wipe");
  ASSERT_TRUE(second);
  copies = names_starting_with(dir.path(), "varnio.db.safety-");
  EXPECT_EQ(copies.size(), 6u);
  // Same stamp: the name that sorts first ("import" before "wipe") is the older.
  EXPECT_EQ(std::count(copies.begin(), copies.end(), "varnio.db.safety-import-20200101-000000"), 0);
  EXPECT_EQ(std::count(copies.begin(), copies.end(), "varnio.db.safety-wipe-20200101-000000"), 1);

  ASSERT_TRUE(take_safety_copy(db, "manual"));  // a third reason, so that this second's name is new
  copies = names_starting_with(dir.path(), "varnio.db.safety-");
  EXPECT_EQ(copies.size(), 6u);
  EXPECT_EQ(std::count(copies.begin(), copies.end(), "varnio.db.safety-wipe-20200101-000000"), 0);
  EXPECT_EQ(std::count(copies.begin(), copies.end(), fs::path(*second).filename().string()), 1);
  EXPECT_TRUE(fs::exists(dir / "other.db.safety-wipe-20000101-000000"));
  EXPECT_TRUE(fs::exists(dir / "varnio.db.safetyX"));
}

TEST(SafetyCopy, CopiesTheCommittedStateWhileAnotherConnectionWrites) {
  TempDir dir;
  std::string db = make_db(dir, 3);
  Connection writer(db);
  writer.exec("INSERT INTO sessions(type,buy_in,cash_out,date) VALUES('Cash',1,2,'2024-01-02')");  // uncommitted

  auto copy = take_safety_copy(db, "import");
  ASSERT_TRUE(copy);
  EXPECT_EQ(row_count(*copy), 3);
  writer.commit();  // the copy's read lock is gone again
  EXPECT_EQ(row_count(db), 4);
}

TEST(SafetyCopy, NoCopyWhenTheReadLockCannotBeHad) {
  TempDir dir;
  std::string db = make_db(dir);
  Connection holder(db);
  holder.exec("BEGIN EXCLUSIVE");
  EXPECT_EQ(safety_copy_with_lock_wait(db, "wipe", SAFETY_COPIES_KEPT, 100), std::nullopt);
  EXPECT_TRUE(names_starting_with(dir.path(), "varnio.db.safety-").empty());
}

// Closing a second descriptor of the database file would drop every POSIX lock
// this process holds on it. Another program must still find the write lock of
// our writer in place after a copy.
TEST(SafetyCopy, LeavesTheLocksOfOtherConnectionsInPlace) {
  TempDir dir;
  std::string db = make_db(dir);
  Connection writer(db);
  writer.exec("BEGIN IMMEDIATE");
  ASSERT_TRUE(take_safety_copy(db, "import"));

  std::string command = "sqlite3 '" + db + "' 'BEGIN IMMEDIATE;' 2>&1";
  FILE* shell = ::popen(command.c_str(), "r");
  ASSERT_NE(shell, nullptr);
  std::string output;
  char buf[256];
  while (std::fgets(buf, sizeof buf, shell)) output += buf;
  ::pclose(shell);
  EXPECT_NE(output.find("locked"), std::string::npos) << output;
}

TEST(SafetyCopy, EveryCopyIsAConsistentDatabaseWhileCommitsLand) {
  TempDir dir;
  std::string db = make_db(dir, 0);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    std::string blob(200000, 'x');
    while (!stop) {
      Connection conn(db);
      conn.prepare("INSERT INTO sessions(type,buy_in,cash_out,date,location) VALUES('Cash',1,2,'2024-01-01',?)")
          .bind(1, blob)
          .run();
      conn.exec("DELETE FROM sessions WHERE id % 3 = 0");
      conn.commit();
    }
  });
  for (int i = 0; i < 15; ++i) {
    auto copy = take_safety_copy(db, "import");
    ASSERT_TRUE(copy);
    EXPECT_EQ(testing::query_value(*copy, "PRAGMA integrity_check"), "ok");
  }
  stop = true;
  writer.join();
}

}  // namespace
}  // namespace varnio

namespace varnio {
namespace {

bool whole_database(const fs::path& file) {
  try {
    return testing::query_value(file.string(), "PRAGMA integrity_check") == "ok";
  } catch (const std::exception&) {
    return false;
  }
}

TEST(SafetyCopy, ACopyKilledHalfWayNeverStandsAmongTheKeptCopies) {
  TempDir dir;
  std::string db = make_db(dir);
  {
    Connection conn(db);  // several chunks of copying, so that the kill lands mid-copy
    conn.exec("CREATE TABLE filler(b); INSERT INTO filler VALUES(zeroblob(400000))");
    conn.commit();
  }
  std::vector<std::string> kept;
  for (int day = 1; day <= SAFETY_COPIES_KEPT; ++day) {
    kept.push_back("varnio.db.safety-import-2020010" + std::to_string(day) + "-000000");
    fs::copy_file(db, dir / kept.back());
  }

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    varnio::test_seam::copy_written = [](int64_t written) {
      if (written >= 128 * 1024) ::raise(SIGKILL);
    };
    take_safety_copy(db, "import");
    ::_exit(0);  // not reached when the copy ran
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the copy was not cut short";

  EXPECT_EQ(names_starting_with(dir.path(), "varnio.db.safety-"), kept);
  EXPECT_EQ(names_starting_with(dir.path(), "varnio.db.copying-").size(), 1u);  // the cut-short bytes
  for (const std::string& name : kept) EXPECT_TRUE(whole_database(dir / name)) << name;

  // The next copy removes the leftover and pushes out only the oldest whole copy.
  auto copy = take_safety_copy(db, "wipe");
  ASSERT_TRUE(copy.has_value());
  EXPECT_TRUE(names_starting_with(dir.path(), "varnio.db.copying-").empty());
  std::vector<std::string> now = names_starting_with(dir.path(), "varnio.db.safety-");
  ASSERT_EQ(now.size(), static_cast<size_t>(SAFETY_COPIES_KEPT));
  EXPECT_EQ(std::count(now.begin(), now.end(), kept.front()), 0);
  for (const std::string& name : now) EXPECT_TRUE(whole_database(dir / name)) << name;
}

}  // namespace
}  // namespace varnio

namespace varnio {
namespace {

// Wipe, add, wipe within one second: the second copy takes a name of its
// own instead of replacing the first, and each holds what it saved.
TEST(SafetyCopy, WipeAddWipeInOneSecondKeepsBothCopies) {
  TempDir dir;
  std::string db = make_db(dir, 3);
  wipe_local(db);
  {
    Connection conn(db);
    conn.exec("INSERT INTO sessions(type,buy_in,cash_out,date) VALUES('Cash',1,2,'2024-01-02')");
    conn.commit();
  }
  wipe_local(db);
  std::vector<std::string> copies = names_starting_with(dir.path(), "varnio.db.safety-wipe-");
  ASSERT_EQ(copies.size(), 2u);
  std::vector<int64_t> counts;
  for (const std::string& name : copies) counts.push_back(row_count((dir / name).string()));
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (std::vector<int64_t>{1, 3}));
}

// Copies in one millisecond (the instant fixed) get a counter, in order, and
// a file already standing at a copy's name is never replaced. Pruning orders
// them oldest first, so the first of the millisecond goes first.
TEST(SafetyCopy, CopiesInOneMillisecondGetCountersAndReplaceNothing) {
  TempDir dir;
  std::string db = make_db(dir);
  varnio::test_seam::copy_instant = [] { return int64_t{1714588200250}; };
  struct Reset {
    ~Reset() { varnio::test_seam::copy_instant = nullptr; }
  } reset;
  const std::string stamp = safety_copy_stamp();
  ASSERT_TRUE(std::regex_match(stamp, std::regex("[0-9]{8}-[0-9]{6}-250"))) << stamp;
  const std::string base = "varnio.db.safety-wipe-" + stamp;
  testing::write_bytes(dir / base, "someone else's file");

  std::vector<std::string> made;
  for (int i = 0; i < 3; ++i) {
    auto copy = take_safety_copy(db, "wipe", 3);
    ASSERT_TRUE(copy);
    made.push_back(fs::path(*copy).filename().string());
  }
  EXPECT_EQ(made, (std::vector<std::string>{base + "-1", base + "-2", base + "-3"}));
  EXPECT_EQ(testing::read_bytes(dir / base), "someone else's file");

  ASSERT_TRUE(take_safety_copy(db, "wipe", 3));
  EXPECT_EQ(names_starting_with(dir.path(), base),
            (std::vector<std::string>{base, base + "-2", base + "-3", base + "-4"}));
}

// Files named like copies that this program did not write (a wrong header, a
// link, a folder), even with stamps far in the future, are neither counted
// nor removed: the six kept are the newest real copies, old-style names
// (stamped to the second) among them.
TEST(SafetyCopy, PruningCountsAndRemovesOnlyRealCopies) {
  TempDir dir;
  std::string db = make_db(dir);
  std::vector<std::string> real;
  for (int day = 1; day <= 6; ++day) {
    real.push_back("varnio.db.safety-import-2020010" + std::to_string(day) + "-000000");
    plant_copy(dir / real.back());
  }
  const std::vector<std::string> planted = {
      "varnio.db.safety-import-20990101-000000",      // not a database
      "varnio.db.safety-import-20990102-000000-000",  // a link to a real copy
      "varnio.db.safety-import-20990103-000000",      // a folder
      "varnio.db.safety-import-20990104-000000-001",  // empty
      "varnio.db.safety-import-20190101-000000",      // not a database, older than every copy
  };
  testing::write_bytes(dir / planted[0], "SQLite format 2\0 but not really");
  fs::create_symlink(dir / real.front(), dir / planted[1]);
  fs::create_directory(dir / planted[2]);
  testing::write_bytes(dir / planted[3], "");
  testing::write_bytes(dir / planted[4], "not a copy");

  auto copy = take_safety_copy(db, "wipe");
  ASSERT_TRUE(copy);
  for (const std::string& name : planted) EXPECT_TRUE(fs::exists(fs::symlink_status(dir / name))) << name;
  EXPECT_FALSE(fs::exists(dir / real.front()));  // the oldest real copy went
  for (size_t i = 1; i < real.size(); ++i) EXPECT_TRUE(fs::exists(dir / real[i])) << real[i];
  EXPECT_TRUE(fs::exists(*copy));
  EXPECT_EQ(names_starting_with(dir.path(), "varnio.db.safety-").size(), 6 + planted.size());
}

}  // namespace
}  // namespace varnio
