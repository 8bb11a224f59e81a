#include "transfer/import_csv.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "base/utf8.hpp"
#include "transfer/csv_formula_guard.hpp"
#include "transfer/csv_reader.hpp"
#include "transfer/import_header.hpp"
#include "transfer/import_source.hpp"

namespace varnio {

namespace {

[[noreturn]] void cannot_read(const std::string& path, int error) {
  throw std::runtime_error("Can't read " + path + ": " + std::strerror(error));
}

// The whole file as bytes.
std::string read_file(const std::string& path) {
  check_import_source(path);
  // Without blocking, so that a pipe put in the file's place since the check
  // cannot hold the open; what was opened is checked once more.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) cannot_read(path, errno);
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    cannot_read(path, error);
  }
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw UnsuitableImportSource(not_a_regular_file(path));
  }
  if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      cannot_read(path, error);  // a folder fails here with "Is a directory"
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return bytes;
}

// UTF-8 text without its byte-order mark; invalid UTF-8 or a zero byte (a
// binary file, even when its bytes are valid UTF-8) fails the import.
std::string_view checked_text(const std::string& bytes) {
  std::string_view text(bytes);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (auto bad = find_invalid_utf8(text)) {
    auto byte = static_cast<unsigned char>(text[*bad]);
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x", byte);
    throw std::runtime_error("The file is not valid UTF-8 text: byte " + std::string(hex) + " at position " +
                             std::to_string(*bad + (text.data() - bytes.data())) + " cannot be decoded.");
  }
  if (size_t zero = text.find('\0'); zero != std::string_view::npos)
    throw std::runtime_error("The file is not text: it holds a zero byte at position " + std::to_string(zero) + ".");
  return text;
}

}  // namespace

CsvRawRowReader::CsvRawRowReader(std::string_view text) : records_(text) {
  CsvRecord header;
  if (records_.next(header)) sources_ = map_header(header);
}

bool CsvRawRowReader::next(RawRow& row) {
  while (records_.next(cells_)) {
    if (cells_.empty()) continue;  // a blank line is not a row
    row = RawRow();
    for (size_t field = 0; field < sources_.size(); ++field) {
      // A cell missing from a short record leaves its field absent.
      if (sources_[field] && *sources_[field] < cells_.size())
        row.fields[field] = Json(without_formula_guard(std::move(cells_[*sources_[field]])));
    }
    return true;
  }
  return false;
}

std::string read_csv_file_text(const std::string& path) {
  std::string bytes = read_file(path);
  size_t mark = checked_text(bytes).data() - bytes.data();
  bytes.erase(0, mark);
  return bytes;
}

Json import_from_csv(const std::string& db_file, const std::string& path,
                     const std::function<void(const std::string&)>& nudge, const ImportOptions& options) {
  try {
    // The file's text is held once; its rows are read one at a time while
    // they are inserted, so that memory grows with the file, not with the
    // rows made of it.
    std::string bytes = read_file(path);
    CsvRawRowReader rows(checked_text(bytes));
    return import_result(insert_rows(db_file, [&rows](RawRow& row) { return rows.next(row); }, nudge, options));
  } catch (const std::exception& e) {
    return import_failure(e.what());
  }
}

}  // namespace varnio
