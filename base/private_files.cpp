#include "base/private_files.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

namespace varnio {

void create_private_folder(const fs::path& folder) {
  if (folder.has_parent_path()) fs::create_directories(folder.parent_path());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw fs::filesystem_error("cannot create the folder", folder, std::error_code(errno, std::generic_category()));
  // mkdir's mode is narrowed by the umask only, never widened; an existing
  // folder keeps whatever mode it had until this.
  if (::chmod(folder.c_str(), 0700) != 0 && !fs::is_directory(folder))
    throw fs::filesystem_error("cannot create the folder", folder, std::error_code(errno, std::generic_category()));
}

}  // namespace varnio
