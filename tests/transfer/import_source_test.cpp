// Both imports on paths that are not a regular file: refused with a worded
// message before anything is read (a pipe would block the read for ever,
// /dev/zero would be read until memory runs out).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "transfer/import_source.hpp"
#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"

namespace varnio {
namespace {

TEST(ImportSource, PipesDevicesAndAnEmptyPathAreRefusedBeforeReading) {
  testing::LocalDevice device;
  const std::string fifo = (device.dir / "pipe.csv").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string link_to_zero = (device.dir / "zero.db").string();
  std::filesystem::create_symlink("/dev/zero", link_to_zero);

  const std::pair<std::string, std::string> cases[] = {
      {fifo, not_a_regular_file(fifo)},
      {"/dev/zero", not_a_regular_file("/dev/zero")},
      {link_to_zero, not_a_regular_file(link_to_zero)},
      {"", NO_IMPORT_PATH},
  };
  for (const char* op : {"import_from_db", "import_from_csv"}) {
    for (const auto& [path, message] : cases)
      EXPECT_EQ(device.call(op, Json::array({path})), (Json{{"ok", false}, {"error", message}})) << op << " " << path;
  }
  EXPECT_TRUE(testing::names_starting_with(device.dir.path(), "varnio.db.safety-").empty());
  EXPECT_EQ(testing::query_value(device.db_file, "SELECT count(*) FROM sessions"), 0);
}

}  // namespace
}  // namespace varnio
