#include "store/settings.hpp"

namespace varnio {

std::optional<std::string> read_setting(Connection& conn, const std::string& key,
                                        std::optional<std::string> fallback) {
  Statement read = conn.prepare("SELECT value FROM settings WHERE key=?");
  read.bind(1, key);
  if (!read.step()) return fallback;
  return read.opt_text(0);
}

void write_setting(Connection& conn, const std::string& key, const std::string& value) {
  conn.prepare("INSERT INTO settings(key,value) VALUES(?,?) ON CONFLICT(key) DO UPDATE SET value=excluded.value")
      .bind(1, key)
      .bind(2, value)
      .run();
}

void remove_setting(Connection& conn, const std::string& key) {
  conn.prepare("DELETE FROM settings WHERE key=?").bind(1, key).run();
}

}  // namespace varnio
