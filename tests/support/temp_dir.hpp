#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "api/api.hpp"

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

// An Api over a new database in its own temp folder, schema prepared.
struct LocalDevice {
  TempDir dir;
  std::string db_file;
  int nudges = 0;
  std::string last_nudge;
  std::unique_ptr<Api> api;

  LocalDevice();
  Json call(const std::string& op, Json args = Json::array()) { return api->call(op, args); }
};

}  // namespace varnio::testing
