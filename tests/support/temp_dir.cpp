#include "tests/support/temp_dir.hpp"

#include <cstdlib>
#include <stdexcept>

#include "store/schema.hpp"

namespace varnio::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "varnio-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

LocalDevice::LocalDevice() {
  db_file = (dir / "varnio.db").string();
  init_db(db_file);
  ApiContext context;
  context.db_file = db_file;
  context.nudge = [this](const std::string& reason) {
    ++nudges;
    last_nudge = reason;
  };
  api = std::make_unique<Api>(std::move(context));
}

}  // namespace varnio::testing
