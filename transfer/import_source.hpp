#pragma once
// The first check of both imports on the chosen path, before anything reads
// it: a named pipe would block the read for ever and a device such as
// /dev/zero would be read until memory runs out.
#include <stdexcept>
#include <string>

namespace varnio {

inline constexpr const char* NO_IMPORT_PATH = "No file was given to import from.";

class UnsuitableImportSource : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws UnsuitableImportSource for an empty path (NO_IMPORT_PATH) and for
// anything that exists but is neither a regular file nor a folder (pipes,
// sockets, devices; links are followed). A missing path and a folder are left
// to the reader, whose own failure already names them.
void check_import_source(const std::string& path);

// The message for a path that is not a regular file.
std::string not_a_regular_file(const std::string& path);

}  // namespace varnio
