#include "tools/ui_harness/harness_api.hpp"

#include <cstdlib>
#include <stdexcept>

#include "store/schema.hpp"

namespace varnio::harness {

namespace {
std::filesystem::path make_temp_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "varnio-ui-harness-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("Cannot create a temp folder for the harness database.");
  return pattern;
}
}  // namespace

HarnessProgram::HarnessProgram(const BackendOptions& backend, FileDialogs* dialogs) : folder_(make_temp_folder()) {
  db_file_ = (folder_ / "varnio.db").string();
  init_db(db_file_);

  ApiContext context;
  context.db_file = db_file_;
  context.dialogs = dialogs;

  // The backend wiring: the build's own project unless the options name
  // another (the fake backend in tests). The sign-in session lives in the
  // temp folder. The sync engine is not built yet; once it is, it is created
  // here too, with `context.nudge` forwarding to it.
  backend_ = BackendConfig::built_in();
  if (backend.url) {
    backend_.url = *backend.url;
    if (backend.anon_key) backend_.anon_key = *backend.anon_key;
    if (backend.project) backend_.project = *backend.project;
    backend_wired_ = true;
  }
  auth_ = std::make_unique<Auth>(backend_, folder_ / "auth.json");
  context.auth = auth_.get();

  api_ = std::make_unique<Api>(std::move(context));
}

HarnessProgram::~HarnessProgram() {
  api_.reset();
  auth_.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

}  // namespace varnio::harness
