#pragma once
#include <string>

namespace varnio {

// An SQLite URI file name for `path`: "file:" then the absolute path, with
// backslashes turned into slashes and "%", "?" and "#" percent-encoded (so the
// engine opens exactly that file), then "?mode=" and `mode` ("ro", "rw").
std::string sqlite_file_uri(const std::string& path, const std::string& mode);

}  // namespace varnio
