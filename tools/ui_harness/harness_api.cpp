#include "tools/ui_harness/harness_api.hpp"

#include <cstdlib>
#include <stdexcept>


namespace varnio::harness {

namespace {
std::filesystem::path make_temp_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "varnio-ui-harness-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("Cannot create a temp folder for the harness database.");
  return pattern;
}
}  // namespace

HarnessProgram::HarnessProgram(const BackendOptions& backend, FileDialogs* dialogs) : folder_(make_temp_folder()) {
  // The build's own project unless the options name another (the fake
  // backend in tests). Database and sign-in session live in the temp folder.
  BackendConfig config = BackendConfig::built_in();
  if (backend.url) {
    config.url = *backend.url;
    if (backend.anon_key) config.anon_key = *backend.anon_key;
    if (backend.project) config.project = *backend.project;
    backend_wired_ = true;
  }
  Paths paths;
  paths.program_folder = folder_;
  paths.data_dir = folder_;
  paths.db_file = (folder_ / "varnio.db").string();
  app_ = assemble_app(std::move(paths), std::move(config), dialogs);
}

HarnessProgram::~HarnessProgram() {
  app_.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

}  // namespace varnio::harness
