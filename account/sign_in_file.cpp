#include "account/sign_in_file.hpp"

#include "base/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace varnio {

namespace fs = std::filesystem;

std::optional<Json> read_sign_in_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  try {
    Json value = Json::parse(text.str());
    if (value.is_object()) return value;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

namespace {

std::runtime_error write_failure(const fs::path& file, const std::string& why) {
  return std::runtime_error("Could not save the sign-in session to " + file.string() + ": " + why);
}

// A name no other writer (thread or process) is using at the same time.
fs::path temporary_beside(const fs::path& file) {
  static std::atomic<unsigned> counter{0};
  fs::path temp = file;
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  return temp;
}

}  // namespace

void write_sign_in_file(const fs::path& file, const Json& sign_in) {
  if (file.has_parent_path()) {
    try {
      create_private_folder(file.parent_path());  // the data folder: owner only
    } catch (const fs::filesystem_error& e) {
      throw write_failure(file, e.code().message());
    }
  }
  std::string text = sign_in.dump(-1, ' ', false, Json::error_handler_t::replace);

  fs::path temp = temporary_beside(file);
  // Created 600 and set to 600 again before any byte is written (the umask
  // can only narrow the creation mode); a failing fchmod is not fatal.
  int fd = ::open(temp.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw write_failure(file, std::strerror(errno));
  (void)::fchmod(fd, 0600);

  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      throw write_failure(file, std::strerror(err));
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  int err = ::fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    throw write_failure(file, std::strerror(err));
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    err = errno;
    ::unlink(temp.c_str());
    throw write_failure(file, std::strerror(err));
  }
  // The rename itself lives in the folder: flushed too, so that after a
  // power cut the file holds the new tokens, not the ones the server has
  // already replaced. The new file is in place by now whatever this gives
  // (some file systems cannot flush a folder), so a failure is not reported.
  fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    (void)::fsync(dir_fd);
    ::close(dir_fd);
  }
}

void remove_sign_in_file(const fs::path& file) noexcept {
  std::error_code ec;
  fs::remove(file, ec);
}

}  // namespace varnio
