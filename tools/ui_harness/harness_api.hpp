#pragma once
// Builds the program the harness serves with the desktop program's own
// assembly (assemble_app): a throw-away database in a fresh temp folder, the
// sign-in session, the sync engine and the real Api. The backend options are
// taken here and nowhere else.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app.hpp"

namespace varnio::harness {

// Where the harness's Api talks to a backend (the fake backend in tests).
struct BackendOptions {
  std::optional<std::string> url;       // --backend-url
  std::optional<std::string> anon_key;  // --anon-key
  std::optional<std::string> project;   // --project
};

class HarnessProgram {
 public:
  HarnessProgram(const BackendOptions& backend, FileDialogs* dialogs);
  ~HarnessProgram();  // removes the temp folder
  HarnessProgram(const HarnessProgram&) = delete;
  HarnessProgram& operator=(const HarnessProgram&) = delete;

  Api& api() { return *app_->api; }
  // The program's clock, which tests set through /test/clock.
  Clock& clock() { return app_->clock; }
  const std::filesystem::path& folder() const { return folder_; }
  const std::string& db_file() const { return app_->paths.db_file; }
  // Why the backend options could not be used (empty when they were).
  const std::string& backend_note() const { return backend_note_; }
  // True when BackendOptions named a backend and the Api here talks to it;
  // the account browser tests check it.
  bool backend_wired() const { return backend_wired_; }

 private:
  std::filesystem::path folder_;
  std::string backend_note_;
  bool backend_wired_ = false;
  std::unique_ptr<App> app_;
};

}  // namespace varnio::harness
