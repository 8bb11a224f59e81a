#include "transfer/import_source.hpp"

#include <sys/stat.h>

namespace varnio {

std::string not_a_regular_file(const std::string& path) {
  return path + " is not a regular file; only a file can be imported.";
}

void check_import_source(const std::string& path) {
  if (path.empty()) throw UnsuitableImportSource(NO_IMPORT_PATH);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return;
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) throw UnsuitableImportSource(not_a_regular_file(path));
}

}  // namespace varnio
