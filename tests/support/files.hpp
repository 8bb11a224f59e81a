#pragma once
// Small file and database helpers for tests that look at what landed on disk.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "store/db.hpp"

namespace varnio::testing {

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// File names in `folder` that start with `prefix`, sorted.
inline std::vector<std::string> names_starting_with(const std::filesystem::path& folder, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The first column of the first row of `sql`, as JSON (null when no row).
inline Json query_value(const std::string& db_file, const std::string& sql) {
  Connection conn(db_file);
  Statement statement = conn.prepare(sql);
  return statement.step() ? statement.json(0) : Json();
}

}  // namespace varnio::testing
