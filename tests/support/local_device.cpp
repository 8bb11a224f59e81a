#include "tests/support/local_device.hpp"

#include <cstdlib>
#include <stdexcept>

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

Paths paths_in(const std::filesystem::path& folder) {
  Paths paths;
  paths.program_folder = folder;
  paths.data_dir = folder;
  paths.db_file = (folder / "varnio.db").string();
  return paths;
}

LocalDevice::LocalDevice(FileDialogs* dialogs, PagePrinter* printer) {
  app = assemble_app(
      paths_in(dir.path()), BackendConfig::built_in(), dialogs,
      [this](const std::string& reason) {
        ++nudges;
        last_nudge = reason;
      },
      printer);
  db_file = app->paths.db_file;
  api = app->api.get();
}

}  // namespace varnio::testing
