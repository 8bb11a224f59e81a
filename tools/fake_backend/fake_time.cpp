#include "fake_time.hpp"

#include <chrono>
#include <cstdio>

namespace varnio::fake {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(int64_t y, unsigned m) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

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
  if (!day || *month < 1 || *month > 12 || *day < 1 || *day > static_cast<int>(days_in_month(*year, *month)))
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

  int64_t seconds = days_from_civil(*year, *month, *day) * 86400 + hour * 3600 + minute * 60 + second - offset_s;
  return seconds * 1'000'000 + fraction_us;
}

std::string format_instant_us(int64_t micros) {
  int64_t seconds = micros >= 0 ? micros / 1'000'000 : (micros - 999'999) / 1'000'000;
  int64_t fraction = micros - seconds * 1'000'000;
  int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  int64_t in_day = seconds - days * 86400;

  // Civil date from days (inverse of days_from_civil).
  int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;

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

int64_t now_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace varnio::fake
