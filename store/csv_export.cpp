#include "store/csv_export.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace varnio {

std::string with_csv_extension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
  size_t first_other = name.find_first_not_of('.');
  bool has_extension = first_other != std::string_view::npos && name.find('.', first_other) != std::string_view::npos;
  return has_extension ? path : path + ".csv";
}

namespace {
[[noreturn]] void cannot_write(const std::string& path, int error) {
  throw std::runtime_error("Can't write " + path + ": " + std::strerror(error));
}

void write_all(int fd, const std::string& path, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      cannot_write(path, error);
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}
}  // namespace

void write_export_file(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) cannot_write(path, errno);
  write_all(fd, path, "\xEF\xBB\xBF", 3);
  write_all(fd, path, text.data(), text.size());
  if (::close(fd) != 0) cannot_write(path, errno);
}

}  // namespace varnio
