#include "transfer/csv_export.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "store/db.hpp"
#include "store/records.hpp"
#include "transfer/csv_formula_guard.hpp"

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

void write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category());
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

// The process's file creation mask, read without changing it (umask() would
// change it for every thread for a moment). 022 when it cannot be read.
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}
}  // namespace

namespace {
// An export file being written: under a fresh name beside the target, with
// small writes collected into large ones, renamed over the target by
// commit(). A link placed at the chosen name is replaced, never written
// through, and the file appears whole or not at all; without commit() the
// temporary file is removed.
class ExportFile {
 public:
  explicit ExportFile(const std::string& path) : path_(path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    temp_ = (folder.empty() ? std::string(".") : folder) + "/.varnio-export-XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) cannot_write(path_, errno);
    // mkostemp creates 0600; an export is an ordinary document.
    if (::fchmod(fd_, 0666 & ~current_umask()) != 0) fail(errno);
    buffer_.reserve(CAPACITY);
  }
  ~ExportFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temp_.c_str());
  }
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  void append(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= CAPACITY) flush();
  }
  void append(char c) { buffer_.push_back(c); }
  void commit() {
    flush();
    if (::fsync(fd_) != 0) fail(errno);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    if (::rename(temp_.c_str(), path_.c_str()) != 0) fail(errno);
    committed_ = true;
  }

 private:
  static constexpr size_t CAPACITY = 1 << 16;
  [[noreturn]] void fail(int error) { cannot_write(path_, error); }
  void flush() {
    try {
      write_all(fd_, buffer_.data(), buffer_.size());
    } catch (const std::system_error& e) {
      fail(e.code().value());
    }
    buffer_.clear();
  }
  std::string path_;
  std::string temp_;
  int fd_ = -1;
  bool committed_ = false;
  std::string buffer_;
};

void append_cell(ExportFile& file, const Statement& row, int col) {
  switch (row.column_type(col)) {
    case SQLITE_NULL:
      return;
    case SQLITE_INTEGER:
      // The page read integers as JavaScript numbers too.
      file.append(export_number_text(static_cast<double>(row.int64(col))));
      return;
    case SQLITE_FLOAT: {
      double value = row.real(col);
      // Infinities travelled to the page as JSON null: an empty cell.
      if (std::isfinite(value)) file.append(export_number_text(value));
      return;
    }
    default:
      // Text only: numbers above are never guarded (a loss stays -5).
      file.append(csv_text_cell(row.text(col)));
  }
}
}  // namespace

std::string csv_text_cell(std::string_view text) {
  std::string guarded = with_formula_guard(text);
  if (guarded.find_first_of("\",\r\n") == std::string::npos) return guarded;
  std::string cell = "\"";
  for (char c : guarded) {
    if (c == '"') cell += '"';
    cell += c;
  }
  cell += '"';
  return cell;
}

std::string export_number_text(double value) {
  if (value == 0 || !std::isfinite(value)) return value == 0 ? "0" : "";
  std::string sign = value < 0 ? "-" : "";
  char buffer[64];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
  // "d.ddde+XX": the shortest digits and the power of ten of the first one.
  std::string_view form(buffer, static_cast<size_t>(end - buffer));
  size_t e = form.find('e');
  std::string digits(form.substr(0, e));
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int k = static_cast<int>(digits.size());
  const int n = std::atoi(std::string(form.substr(e + 1)).c_str()) + 1;  // digits before the point
  if (k <= n && n <= 21) return sign + digits + std::string(static_cast<size_t>(n - k), '0');
  if (0 < n && n <= 21) return sign + digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
  if (-6 < n && n <= 0) return sign + "0." + std::string(static_cast<size_t>(-n), '0') + digits;
  std::string exponent = std::string(n - 1 >= 0 ? "+" : "-") + std::to_string(std::abs(n - 1));
  std::string mantissa = k == 1 ? digits : digits.substr(0, 1) + "." + digits.substr(1);
  return sign + mantissa + "e" + exponent;
}

namespace {
// The export's columns as they are selected. A session's wallet is written
// by its name, which means something in a spreadsheet and in another log
// (the import finds or makes the wallet of that name); a wallet this log
// does not hold leaves the cell empty.
std::string export_select_list() {
  std::string list;
  for (const char* name : EXPORT_COLUMN_NAMES) {
    if (!list.empty()) list += ',';
    list += std::string_view(name) == RECORD_FIELDS[FIELD_WALLET].name
                ? "(SELECT name FROM wallets WHERE wallets.uuid=sessions.wallet AND wallets.deleted=0 LIMIT 1)"
                : name;
  }
  return list;
}
}  // namespace

int64_t write_sessions_csv(const std::string& db_file, const Json& filter_arg, const std::string& path) {
  FilterSql filter = build_filter(filter_arg);
  Connection conn = get_conn(db_file);
  Statement rows = conn.prepare("SELECT " + export_select_list() + " FROM sessions WHERE " + filter.where +
                                " ORDER BY date DESC, id DESC");
  filter.bind_to(rows);
  ExportFile file(path);
  file.append("\xEF\xBB\xBF");
  file.append(EXPORT_COLUMNS);
  file.append("\r\n");
  int64_t written = 0;
  while (rows.step()) {
    for (int col = 0; col < EXPORT_COLUMN_COUNT; ++col) {
      if (col) file.append(',');
      append_cell(file, rows, col);
    }
    file.append("\r\n");
    ++written;
  }
  file.commit();
  return written;
}

void write_export_file(const std::string& path, const std::string& text) {
  ExportFile file(path);
  file.append("\xEF\xBB\xBF");
  file.append(text);
  file.commit();
}

}  // namespace varnio
