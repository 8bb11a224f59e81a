#include "store/file_stamp.hpp"

#include <sys/stat.h>

namespace varnio {

namespace {

uint32_t big_endian(const unsigned char* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

}  // namespace

std::optional<FileStamp> committed_file_stamp(Connection& conn) {
  if (conn.in_transaction()) return std::nullopt;
  const char* name = sqlite3_db_filename(conn.handle(), "main");
  if (!name || !*name) return std::nullopt;
  // The header is read through the engine's own handle of the file: opening
  // and closing another descriptor of it would drop the engine's locks.
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(conn.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods)
    return std::nullopt;
  unsigned char header[100];
  if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK) return std::nullopt;
  if (header[18] != 1 || header[19] != 1) return std::nullopt;  // 2: write-ahead mode
  struct stat info {};
  if (::stat(name, &info) != 0) return std::nullopt;
  FileStamp stamp;
  stamp.path = name;
  stamp.device = static_cast<uint64_t>(info.st_dev);
  stamp.inode = static_cast<uint64_t>(info.st_ino);
  stamp.size = static_cast<uint64_t>(info.st_size);
  stamp.modified_ns = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  stamp.change_counter = big_endian(header + 24);
  stamp.schema_cookie = big_endian(header + 40);
  return stamp;
}

}  // namespace varnio
