#include "store/sqlite_uri.hpp"

#include <filesystem>

namespace varnio {

std::string sqlite_file_uri(const std::string& path, const std::string& mode) {
  std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
  std::string uri = "file:";
  for (char c : absolute) {
    switch (c) {
      case '\\': uri += '/'; break;
      case '%': uri += "%25"; break;
      case '?': uri += "%3f"; break;
      case '#': uri += "%23"; break;
      default: uri += c;
    }
  }
  return uri + "?mode=" + mode;
}

}  // namespace varnio
