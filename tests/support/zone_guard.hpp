#pragma once
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace varnio::testing {

// A time zone other than UTC for the test, restored afterwards (a POSIX zone
// text needs no zone files).
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    if (const char* before = std::getenv("TZ")) before_ = before;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (before_) setenv("TZ", before_->c_str(), 1); else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> before_;
};

}  // namespace varnio::testing
