#include "base/clock.hpp"

#include <sys/random.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <stdexcept>

#include "base/calendar.hpp"

namespace varnio {

namespace {
std::string date_text_of(const std::tm& tm) {
  return date_text(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday));
}
}  // namespace

std::string now_iso() { return iso_of_ms(system_now_ms()); }

LocalStamp local_stamp(int64_t ms) {
  // Whole seconds toward the past, so that an instant just before a minute
  // never reads as the next one.
  std::time_t secs = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
  std::tm tm{};
  localtime_r(&secs, &tm);
  char time[32];
  std::snprintf(time, sizeof time, "%02d:%02d", tm.tm_hour, tm.tm_min);
  return {date_text_of(tm), time};
}

int64_t Clock::now_ms() const {
  int64_t set_at = set_at_.load();
  return set_at == FOLLOWS_SYSTEM ? system_now_ms() : set_at;
}

void Clock::set_ms(int64_t ms) { set_at_.store(ms); }

void Clock::advance_ms(int64_t ms) {
  int64_t seen = set_at_.load();
  for (;;) {
    int64_t moved = 0;
    // The sum must fit, and must not land on the value that means "follows
    // the system" (which would quietly undo the setting).
    if (__builtin_add_overflow(seen == FOLLOWS_SYSTEM ? system_now_ms() : seen, ms, &moved) || moved == FOLLOWS_SYSTEM)
      throw std::overflow_error("Advancing the clock by " + std::to_string(ms) +
                                " ms would take it beyond the instants it can hold.");
    if (set_at_.compare_exchange_weak(seen, moved)) return;
  }
}


std::string local_date_today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return date_text_of(tm);
}

namespace {
// Random bytes from the kernel, fetched in blocks so that bulk imports do not
// make one system call per record.
struct RandomPool {
  unsigned char bytes[4096];
  size_t used = sizeof bytes;

  void take(unsigned char* out, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (used == sizeof bytes) refill();
      out[i] = bytes[used++];
    }
  }
  void refill() {
    size_t filled = 0;
    while (filled < sizeof bytes) {
      ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
      if (got < 0) throw std::runtime_error("No random numbers available.");
      filled += static_cast<size_t>(got);
    }
    used = 0;
  }
};
}  // namespace

std::string new_uuid() {
  thread_local RandomPool pool;
  unsigned char b[16];
  pool.take(b, sizeof b);
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 0x0F];
  }
  return out;
}

}  // namespace varnio
