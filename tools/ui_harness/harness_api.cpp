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

  // The backend wiring. The account and sync parts of the program are not
  // built yet; once BackendConfig, Auth and Sync exist they are created here
  // from `backend` (auth.json inside folder_) and put into the context, with
  // `context.nudge` forwarding to the sync engine, and backend_wired_ set.
  if (backend.url) backend_note_ = "backend options accepted but no account or sync operations are built yet";

  api_ = std::make_unique<Api>(std::move(context));
}

HarnessProgram::~HarnessProgram() {
  api_.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

}  // namespace varnio::harness
