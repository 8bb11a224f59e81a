// Where the data folder and the database file are.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "account/sign_in_file.hpp"
#include "app/paths.hpp"
#include "store/safety_copy.hpp"
#include "store/schema.hpp"
#include "tests/support/local_device.hpp"

using namespace varnio;
using varnio::testing::TempDir;
namespace fs = std::filesystem;

// The map is copied into the lookup, so the lookup stays usable after the caller's temporary is
// gone. A name that is missing gives nullopt and a name set to "" gives an empty text, which lets
// the tests tell the two apart.
static EnvLookup env_of(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(UserDataDir, EachPlatform) {
  const fs::path home = "/home/ann";
  struct Case {
    Platform platform;
    std::map<std::string, std::string> env;
    fs::path expected;
  };
  // An empty variable counts as unset, and each platform heeds only its own variable: macOS passes
  // over XDG_DATA_HOME, and the last case passes over APPDATA. A relative XDG_DATA_HOME is used as
  // it stands.
  const Case cases[] = {
      {Platform::Windows, {{"APPDATA", "C:/Users/ann/AppData/Roaming"}}, "C:/Users/ann/AppData/Roaming/Varnio"},
      {Platform::Windows, {}, home / "Varnio"},
      {Platform::Windows, {{"APPDATA", ""}}, home / "Varnio"},
      {Platform::MacOS, {{"XDG_DATA_HOME", "/x"}}, home / "Library" / "Application Support" / "Varnio"},
      {Platform::Other, {{"XDG_DATA_HOME", "/data/xdg"}}, "/data/xdg/Varnio"},
      {Platform::Other, {{"XDG_DATA_HOME", "relative/xdg"}}, "relative/xdg/Varnio"},
      {Platform::Other, {{"XDG_DATA_HOME", ""}}, home / ".local" / "share" / "Varnio"},
      {Platform::Other, {{"APPDATA", "/ignored"}}, home / ".local" / "share" / "Varnio"},
  };
  for (const auto& c : cases) EXPECT_EQ(user_data_dir(c.platform, env_of(c.env), home), c.expected);
}

TEST(ResolveDbPath, ForcedPathKeepsItsFormAndGetsItsFolder) {
  TempDir dir;
  // The forced path is relative, so the folder it creates depends on the current one. That is why
  // the test moves into the temporary folder and moves back before checking.
  fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  std::string db = resolve_db_path(env_of({{"VARNIO_DB", "sub/deeper/my.db"}}), dir / "prog", dir / "data");
  fs::current_path(previous);
  EXPECT_EQ(db, "sub/deeper/my.db");
  EXPECT_TRUE(fs::is_directory(dir / "sub" / "deeper"));
  // With a forced path the data folder is not needed, and it must not be created as a side effect.
  EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST(ResolveDbPath, EmptyForcedPathFallsBackToDataFolder) {
  TempDir dir;
  std::string db = resolve_db_path(env_of({{"VARNIO_DB", ""}}), dir / "prog", dir / "data" / "Varnio");
  EXPECT_EQ(db, (dir / "data" / "Varnio" / "varnio.db").string());
  EXPECT_TRUE(fs::is_directory(dir / "data" / "Varnio"));
}

TEST(ResolveDbPath, PortableCopyWinsOverDataFolder) {
  TempDir dir;
  fs::create_directories(dir / "prog");
  fs::create_directories(dir / "data");
  { std::ofstream(dir / "prog" / "varnio.db") << ""; }
  { std::ofstream(dir / "data" / "varnio.db") << ""; }
  // Both files exist and are empty, so it is the existence of the file beside the program that
  // decides, not its content.
  EXPECT_EQ(resolve_db_path(env_of({}), dir / "prog", dir / "data"), (dir / "prog" / "varnio.db").string());

  // The data folder is not created when the portable copy is used.
  EXPECT_EQ(resolve_db_path(env_of({}), dir / "prog", dir / "missing"), (dir / "prog" / "varnio.db").string());
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(ResolveDbPath, UncreatableFolderFails) {
  TempDir dir;
  { std::ofstream(dir / "file") << "x"; }
  // A regular file stands where a parent folder would have to be. The error reaches the caller,
  // and the database is not quietly put in the data folder instead.
  EXPECT_THROW(resolve_db_path(env_of({{"VARNIO_DB", (dir / "file" / "sub" / "v.db").string()}}), dir / "p", dir / "d"),
               fs::filesystem_error);
}

namespace {
// Permission bits only, without the file type. A path that cannot be read gives 0, which matches
// none of the expected modes, so a missing file fails the test.
mode_t mode_of(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Runs `work` under umask 000, the widest a user could have set.
template <typename Work>
void with_open_umask(Work work) {
  // The umask belongs to the whole process, and umask() returns the old value as it sets the new
  // one, so the old one can be put back after the work.
  mode_t previous = ::umask(0);
  work();
  ::umask(previous);
}
}  // namespace

TEST(PrivateFiles, DataFolderDatabaseAndSessionFileAreOwnerOnlyWhateverTheUmask) {
  TempDir dir;
  fs::path data = dir / "share" / "Varnio";
  fs::create_directories(dir / "older");
  // Set explicitly, because the mode a new folder or file starts with depends on the umask of the
  // test run.
  fs::permissions(dir / "older", fs::perms(0755));
  { std::ofstream(dir / "older" / "varnio.db") << ""; }
  fs::permissions(dir / "older" / "varnio.db", fs::perms(0644));
  std::string db;
  with_open_umask([&] {
    // The order matters: resolving the path creates the folder, and the database and the sign-in
    // file are then created inside it.
    db = resolve_db_path(env_of({}), dir / "prog", data);
    prepare_db_file(db, data);
    write_sign_in_file(data / AUTH_FILE_NAME, Json{{"access_token", "t"}});
    // A data folder and database left readable by an earlier version are narrowed.
    create_private_folder(dir / "older");
    prepare_db_file((dir / "older" / "varnio.db").string(), dir / "older");
  });
  // Under umask 000, a plain creation would typically leave 0777 for folders and 0666 for files,
  // so the narrow modes have to come from the code under test.
  EXPECT_EQ(mode_of(data), 0700u);
  EXPECT_EQ(mode_of(db), 0600u);
  EXPECT_EQ(mode_of(data / AUTH_FILE_NAME), 0600u);
  EXPECT_EQ(mode_of(dir / "older"), 0700u);
  EXPECT_EQ(mode_of(dir / "older" / "varnio.db"), 0600u);
}

TEST(PrivateFiles, SafetyCopiesOfThePrivateDatabaseArePrivateToo) {
  TempDir dir;
  std::string db = (dir / "varnio.db").string();
  with_open_umask([&] {
    prepare_db_file(db, dir.path());
    init_db(db);
  });
  auto copy = take_safety_copy(db, "wipe");
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(mode_of(*copy), 0600u);
}

TEST(PrivateFiles, ADatabasePlacedElsewhereKeepsItsMode) {
  TempDir dir;
  fs::create_directories(dir / "mine");
  { std::ofstream(dir / "mine" / "log.db") << ""; }
  fs::permissions(dir / "mine" / "log.db", fs::perms(0640));
  std::string db = resolve_db_path(env_of({{"VARNIO_DB", (dir / "mine" / "log.db").string()}}), dir / "p", dir / "d");
  // The database lies outside the data folder passed as second argument, so the mode its owner
  // chose, 0640 here, is left alone and not narrowed to 0600.
  prepare_db_file(db, dir / "d");
  EXPECT_EQ(mode_of(db), 0640u);
}
