#include "store/safety_copy.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "store/sqlite_uri.hpp"

namespace varnio {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail_with_errno(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// An open file descriptor that is closed on every path out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

void write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail_with_errno("write");
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

// Copies the database file to `target` while a read transaction holds the
// file's shared lock, so that no other connection can commit mid-copy.
//
// The bytes are read through the engine's own handle of the file rather than
// through a second descriptor: POSIX record locks belong to the process, and
// closing any descriptor of the file would silently drop every lock that this
// process's connections hold on it (ours and, worse, a sync cycle's write
// lock), which would let another program write into a transaction in flight.
void copy_under_read_lock(const std::string& db_file, const std::string& target, int lock_wait_ms) {
  struct stat source_stat {};
  if (::stat(db_file.c_str(), &source_stat) != 0) fail_with_errno("stat");

  // "rw" opens the existing file without creating one; the engine needs write
  // access only to roll back a journal that a crashed writer left behind.
  Connection conn(sqlite_file_uri(db_file, "rw"), lock_wait_ms, false, true);
  conn.exec("BEGIN");
  conn.exec("SELECT 1 FROM sqlite_master LIMIT 1");  // takes the shared lock until the rollback below

  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(conn.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods)
    throw std::runtime_error("The database file is not open.");
  sqlite3_int64 size = 0;
  if (file->pMethods->xFileSize(file, &size) != SQLITE_OK) throw std::runtime_error("Cannot size the database.");

  // A copy of an earlier call in the same second is replaced. Creating the
  // name anew (O_EXCL) also refuses to write through a link placed there.
  if (::unlink(target.c_str()) != 0 && errno != ENOENT) fail_with_errno("unlink");
  Fd out{::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
  if (out.fd < 0) fail_with_errno("open");

  try {
    std::vector<char> buffer(1 << 16);
    for (sqlite3_int64 offset = 0; offset < size;) {
      int chunk =
          static_cast<int>(std::min<sqlite3_int64>(static_cast<sqlite3_int64>(buffer.size()), size - offset));
      if (file->pMethods->xRead(file, buffer.data(), chunk, offset) != SQLITE_OK)
        throw std::runtime_error("Cannot read the database file.");
      write_all(out.fd, buffer.data(), static_cast<size_t>(chunk));
      offset += chunk;
    }
    if (::fchmod(out.fd, source_stat.st_mode & 07777) != 0) fail_with_errno("fchmod");
    const struct timespec times[2] = {source_stat.st_atim, source_stat.st_mtim};
    if (::futimens(out.fd, times) != 0) fail_with_errno("futimens");
    int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0) fail_with_errno("close");
  } catch (...) {
    ::unlink(target.c_str());  // a half-written copy would only mislead whoever restores from it
    throw;
  }
  conn.rollback();  // ends the read transaction
}

constexpr size_t STAMP_LENGTH = 15;  // YYYYMMDD-HHMMSS

bool ends_in_stamp(const std::string& name) {
  if (name.size() < STAMP_LENGTH) return false;
  std::string_view stamp(name.data() + name.size() - STAMP_LENGTH, STAMP_LENGTH);
  for (size_t i = 0; i < STAMP_LENGTH; ++i) {
    bool ok = i == 8 ? stamp[i] == '-' : (stamp[i] >= '0' && stamp[i] <= '9');
    if (!ok) return false;
  }
  return true;
}

// Oldest first: names without a stamp, then by stamp, equal stamps by full name.
bool older_copy(const std::string& a, const std::string& b) {
  bool a_stamped = ends_in_stamp(a), b_stamped = ends_in_stamp(b);
  if (a_stamped != b_stamped) return !a_stamped;
  if (a_stamped) {
    int by_stamp = a.compare(a.size() - STAMP_LENGTH, STAMP_LENGTH, b, b.size() - STAMP_LENGTH, STAMP_LENGTH);
    if (by_stamp != 0) return by_stamp < 0;
  }
  return a < b;
}

}  // namespace

std::string safety_copy_stamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

void prune_safety_copies(const std::string& db_file, int keep) {
  fs::path db_path(db_file);
  fs::path folder = db_path.parent_path().empty() ? fs::path(".") : db_path.parent_path();
  const std::string prefix = db_path.filename().string() + ".safety-";

  std::vector<std::string> copies;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) == 0) copies.push_back(std::move(name));
  }
  std::sort(copies.begin(), copies.end(), older_copy);
  size_t kept = static_cast<size_t>(std::max(keep, 0));
  for (size_t i = 0; i + kept < copies.size(); ++i)
    ::unlink((folder / copies[i]).c_str());  // a removal that fails is passed over
}

std::optional<std::string> safety_copy_with_lock_wait(const std::string& db_file, const std::string& reason,
                                                      int keep, int lock_wait_ms) {
  try {
    std::error_code ec;
    if (!fs::exists(db_file, ec)) return std::nullopt;
    std::string target = db_file + ".safety-" + reason + "-" + safety_copy_stamp();
    copy_under_read_lock(db_file, target, lock_wait_ms);
    prune_safety_copies(db_file, keep);
    return target;
  } catch (...) {
    // Silent by design: no copy (or no pruning) only means there is less to
    // fall back on; the operation that asked goes on.
    return std::nullopt;
  }
}

std::optional<std::string> _safety_copy(const std::string& db_file, const std::string& reason, int keep) {
  return safety_copy_with_lock_wait(db_file, reason, keep, BUSY_TIMEOUT_MS);
}

}  // namespace varnio
