#pragma once
// A temp folder that cleans up after itself, and a device of the program in
// one: the program's own assembly over a database in that folder.
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.hpp"

namespace varnio::testing {

// A fresh folder under the system temp folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The program's paths with everything in `folder`: varnio.db and auth.json.
Paths paths_in(const std::filesystem::path& folder);

// The program assembled over a new database in its own temp folder (schema
// prepared, never signed in). Nudges are counted instead of starting cycles.
struct LocalDevice {
  TempDir dir;
  std::string db_file;
  int nudges = 0;
  std::string last_nudge;
  std::unique_ptr<App> app;
  Api* api = nullptr;

  explicit LocalDevice(FileDialogs* dialogs = nullptr, PagePrinter* printer = nullptr);
  Json call(const std::string& op, Json args = Json::array()) { return api->call(op, args); }
  std::string path(const std::string& name) const { return (dir / name).string(); }
};

}  // namespace varnio::testing
