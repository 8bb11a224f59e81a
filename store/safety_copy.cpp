#include "store/safety_copy.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <regex>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "store/safety_copy_seam.hpp"
#include "store/sqlite_uri.hpp"

namespace varnio {

namespace test_seam {
std::function<void(int64_t)> copy_written;
std::function<int64_t()> copy_instant;
}  // namespace test_seam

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

// "<db file>.copying-<pid>-XXXXXX": outside the copies' own prefix, so a
// leftover is never counted or restored from; the pid tells whether its
// writer still runs.
constexpr const char* TEMP_INFIX = ".copying-";

std::string temporary_copy_name(const std::string& db_file) {
  return db_file + TEMP_INFIX + std::to_string(::getpid()) + "-XXXXXX";
}

// Removes the temporary files of copies whose process is gone (a kill or a
// power cut left them); those of copies still being written are kept.
void remove_stale_temporaries(const std::string& db_file) {
  fs::path db_path(db_file);
  fs::path folder = db_path.parent_path().empty() ? fs::path(".") : db_path.parent_path();
  const std::string prefix = db_path.filename().string() + TEMP_INFIX;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    bool writer_alive = pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
    if (!writer_alive) ::unlink(entry.path().c_str());
  }
}

// Makes the rename itself durable.
void sync_folder_of(const std::string& file) {
  fs::path folder = fs::path(file).parent_path();
  Fd dir{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) (void)::fsync(dir.fd);
}

void write_copy(const std::string& db_file, int out_fd, int lock_wait_ms);

// Gives the finished temporary file `temp` the name `target`, or, when a file
// of that name exists, `target` followed by "-1", "-2", ...: a copy never
// replaces another (two copies in one millisecond, or a file someone put
// there). Returns the name taken.
std::string name_without_replacing(const std::string& temp, const std::string& target) {
  for (int clash = 0; clash < 1000; ++clash) {
    std::string name = clash == 0 ? target : target + "-" + std::to_string(clash);
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return name;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) fail_with_errno("rename");
    // A file system without the no-replace rename: a hard link is never made
    // over an existing name either.
    if (::link(temp.c_str(), name.c_str()) == 0) {
      ::unlink(temp.c_str());
      return name;
    }
    if (errno != EEXIST) fail_with_errno("link");
  }
  errno = EEXIST;
  fail_with_errno("rename");
}

// Copies the database file to a new file named `target` or, on a clash, a
// name derived from it (see name_without_replacing); returns the name.
std::string copy_under_read_lock(const std::string& db_file, const std::string& target, int lock_wait_ms) {
  // The bytes go to a temporary name beside the target, reach the disk and
  // only then take the copy's name: a copy cut short by a kill, a full disk or
  // a power cut never stands under a copy's name, where it would count among
  // the kept copies and push a whole one out.
  std::string temp = temporary_copy_name(db_file);
  Fd out{::mkostemp(temp.data(), O_CLOEXEC)};
  if (out.fd < 0) fail_with_errno("mkostemp");
  std::string name;
  try {
    write_copy(db_file, out.fd, lock_wait_ms);
    int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0) fail_with_errno("close");
    name = name_without_replacing(temp, target);
  } catch (...) {
    ::unlink(temp.c_str());  // a half-written copy would only mislead whoever restores from it
    throw;
  }
  sync_folder_of(name);
  return name;
}

// Writes the database file's bytes, mode and times to `out_fd` while a read
// transaction holds the file's shared lock, so that no other connection can
// commit mid-copy, and flushes them to disk.
//
// The bytes are read through the engine's own handle of the file rather than
// through a second descriptor: POSIX record locks belong to the process, and
// closing any descriptor of the file would silently drop every lock that this
// process's connections hold on it (ours and, worse, a sync cycle's write
// lock), which would let another program write into a transaction in flight.
void write_copy(const std::string& db_file, int out_fd, int lock_wait_ms) {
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

  std::vector<char> buffer(1 << 16);
  for (sqlite3_int64 offset = 0; offset < size;) {
    int chunk = static_cast<int>(std::min<sqlite3_int64>(static_cast<sqlite3_int64>(buffer.size()), size - offset));
    if (file->pMethods->xRead(file, buffer.data(), chunk, offset) != SQLITE_OK)
      throw std::runtime_error("Cannot read the database file.");
    write_all(out_fd, buffer.data(), static_cast<size_t>(chunk));
    offset += chunk;
    if (test_seam::copy_written) test_seam::copy_written(offset);
  }
  if (::fchmod(out_fd, source_stat.st_mode & 07777) != 0) fail_with_errno("fchmod");
  const struct timespec times[2] = {source_stat.st_atim, source_stat.st_mtim};
  if (::futimens(out_fd, times) != 0) fail_with_errno("futimens");
  if (::fsync(out_fd) != 0) fail_with_errno("fsync");
  conn.rollback();  // ends the read transaction
}

// Where a copy stands among the others: the instant its name ends with
// ("YYYYMMDD-HHMMSS", then "-mmm" milliseconds and "-N" for the Nth clash in
// one millisecond in names written since copies carry milliseconds).
struct CopyStamp {
  std::string second;  // "YYYYMMDD-HHMMSS"
  int millisecond = 0;
  long clash = 0;
};

std::optional<CopyStamp> stamp_of(const std::string& name) {
  static const std::regex with_ms(".*-([0-9]{8}-[0-9]{6})-([0-9]{3})(?:-([0-9]{1,9}))?");
  static const std::regex seconds_only(".*-([0-9]{8}-[0-9]{6})");
  std::smatch m;
  if (std::regex_match(name, m, with_ms))
    return CopyStamp{m[1], std::stoi(m[2]), m[3].matched ? std::stol(m[3]) : 0};
  if (std::regex_match(name, m, seconds_only)) return CopyStamp{m[1], 0, 0};
  return std::nullopt;
}

// Oldest first: names without a stamp, then by stamp, equal stamps by full name.
bool older_copy(const std::string& a, const std::string& b) {
  std::optional<CopyStamp> sa = stamp_of(a), sb = stamp_of(b);
  if (sa.has_value() != sb.has_value()) return !sa;
  if (sa) {
    if (sa->second != sb->second) return sa->second < sb->second;
    if (sa->millisecond != sb->millisecond) return sa->millisecond < sb->millisecond;
    if (sa->clash != sb->clash) return sa->clash < sb->clash;
  }
  return a < b;
}

// A file this program wrote as a copy: a regular file (a link is not
// followed), owned by this user, that begins as every SQLite database does.
// Anything else under a copy's name (planted, or another program's) is
// neither counted nor removed.
bool real_copy(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  // Without touching its access time: a copy keeps the database's times.
  Fd in{::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOATIME | O_CLOEXEC)};
  if (in.fd < 0) return false;
  static constexpr char HEADER[] = "SQLite format 3";  // 16 bytes with its zero
  char head[sizeof HEADER] = {};
  ssize_t got = ::pread(in.fd, head, sizeof head, 0);
  return got == static_cast<ssize_t>(sizeof head) && std::memcmp(head, HEADER, sizeof HEADER) == 0;
}

}  // namespace

std::string safety_copy_stamp() {
  int64_t now_ms = test_seam::copy_instant
                       ? test_seam::copy_instant()
                       : std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
  std::time_t seconds = static_cast<std::time_t>(now_ms / 1000);
  int millisecond = static_cast<int>(now_ms % 1000);
  if (millisecond < 0) {
    millisecond += 1000;
    --seconds;
  }
  std::tm local{};
  localtime_r(&seconds, &local);
  char buf[32];
  size_t length = std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  std::snprintf(buf + length, sizeof buf - length, "-%03d", millisecond);
  return buf;
}

void prune_safety_copies(const std::string& db_file, int keep) {
  fs::path db_path(db_file);
  fs::path folder = db_path.parent_path().empty() ? fs::path(".") : db_path.parent_path();
  const std::string prefix = db_path.filename().string() + ".safety-";

  std::vector<std::string> copies;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) == 0 && real_copy(entry.path())) copies.push_back(std::move(name));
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
    remove_stale_temporaries(db_file);
    std::string target = db_file + ".safety-" + reason + "-" + safety_copy_stamp();
    target = copy_under_read_lock(db_file, target, lock_wait_ms);
    prune_safety_copies(db_file, keep);
    return target;
  } catch (...) {
    // Silent by design: no copy (or no pruning) only means there is less to
    // fall back on; the operation that asked goes on.
    return std::nullopt;
  }
}

std::string snapshot_copy(const std::string& db_file) {
  remove_stale_temporaries(db_file);
  std::string temp = temporary_copy_name(db_file);
  Fd out{::mkostemp(temp.data(), O_CLOEXEC)};
  if (out.fd < 0) fail_with_errno("mkostemp");
  try {
    write_copy(db_file, out.fd, BUSY_TIMEOUT_MS);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  return temp;
}

std::optional<std::string> take_safety_copy(const std::string& db_file, const std::string& reason, int keep) {
  return safety_copy_with_lock_wait(db_file, reason, keep, BUSY_TIMEOUT_MS);
}

}  // namespace varnio
