#include "fake_time.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>

#include "base/calendar.hpp"

namespace varnio::fake {

namespace {

struct Reader {
  std::string_view text;
  size_t pos = 0;
  bool at_end() const { return pos >= text.size(); }
  bool take(char c) {
    if (!at_end() && text[pos] == c) return ++pos, true;
    return false;
  }
  // Exactly `count` digits.
  std::optional<int> digits(int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
      if (at_end() || text[pos] < '0' || text[pos] > '9') return std::nullopt;
      value = value * 10 + (text[pos++] - '0');
    }
    return value;
  }
};

}  // namespace

std::optional<int64_t> parse_instant_us(std::string_view text) {
  Reader r{text};
  auto year = r.digits(4);
  if (!year || !r.take('-')) return std::nullopt;
  auto month = r.digits(2);
  if (!month || !r.take('-')) return std::nullopt;
  auto day = r.digits(2);
  if (!day || *month < 1 || *day < 1 || !valid_date(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)))
    return std::nullopt;

  int hour = 0, minute = 0, second = 0;
  int64_t fraction_us = 0;
  if (r.take('T') || r.take(' ')) {
    auto h = r.digits(2);
    if (!h || !r.take(':')) return std::nullopt;
    auto mi = r.digits(2);
    if (!mi) return std::nullopt;
    hour = *h, minute = *mi;
    if (r.take(':')) {
      auto s = r.digits(2);
      if (!s) return std::nullopt;
      second = *s;
      if (r.take('.')) {
        int64_t scale = 100000;
        bool any = false;
        while (!r.at_end() && r.text[r.pos] >= '0' && r.text[r.pos] <= '9') {
          fraction_us += (r.text[r.pos++] - '0') * scale;  // digits past the microsecond add 0
          scale /= 10;
          any = true;
        }
        if (!any) return std::nullopt;
      }
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  }

  int64_t offset_s = 0;
  if (r.take('Z')) {
  } else if (!r.at_end() && (r.text[r.pos] == '+' || r.text[r.pos] == '-')) {
    int sign = r.text[r.pos++] == '-' ? -1 : 1;
    auto oh = r.digits(2);
    if (!oh) return std::nullopt;
    int om = 0;
    if (r.take(':') || (!r.at_end() && r.text[r.pos] >= '0' && r.text[r.pos] <= '9')) {
      auto m = r.digits(2);
      if (!m) return std::nullopt;
      om = *m;
    }
    offset_s = sign * (*oh * 3600 + om * 60);
  }
  if (!r.at_end()) return std::nullopt;

  int64_t seconds = days_since_epoch(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * 86400 + hour * 3600 + minute * 60 + second - offset_s;
  return seconds * 1'000'000 + fraction_us;
}

std::string format_instant_us(int64_t micros) {
  int64_t seconds = micros >= 0 ? micros / 1'000'000 : (micros - 999'999) / 1'000'000;
  int64_t fraction = micros - seconds * 1'000'000;
  int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  int64_t in_day = seconds - days * 86400;

  const CivilDate date = date_of_days(days);
  const int64_t y = date.year;
  const unsigned m = date.month, d = date.day;

  char text[64];
  int n = std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(y), m, d,
                        static_cast<long long>(in_day / 3600), static_cast<long long>(in_day / 60 % 60),
                        static_cast<long long>(in_day % 60));
  std::string out(text, n);
  if (fraction != 0) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%06lld", static_cast<long long>(fraction));
    std::string f(digits);
    while (!f.empty() && f.back() == '0') f.pop_back();
    out += "." + f;
  }
  return out + "+00:00";
}

namespace {
std::atomic<int64_t> clock_offset_us{0};
}  // namespace

int64_t now_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() + clock_offset_us.load();
}

void set_clock_offset_us(int64_t offset_us) { clock_offset_us.store(offset_us); }

}  // namespace varnio::fake
