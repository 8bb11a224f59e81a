#include "transfer/readers/durations.hpp"

#include <cctype>
#include <cmath>
#include <string>

#include "base/values.hpp"

namespace varnio {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// "H:MM" or "H:MM:SS" as hours; minutes and seconds below 60.
std::optional<double> clock_form(std::string_view s) {
  size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  auto hours = parse_integer(s.substr(0, colon));
  std::string_view rest = s.substr(colon + 1);
  std::string_view minutes_text = rest.substr(0, rest.find(':'));
  std::string_view seconds_text = minutes_text.size() < rest.size() ? rest.substr(minutes_text.size() + 1) : "";
  auto two_digits = [](std::string_view t) { return t.size() == 2 && is_digit(t[0]) && is_digit(t[1]); };
  if (!hours || *hours < 0 || !two_digits(minutes_text)) return std::nullopt;
  if (minutes_text.size() < rest.size() && !two_digits(seconds_text)) return std::nullopt;
  int minutes = std::stoi(std::string(minutes_text));
  int seconds = seconds_text.empty() ? 0 : std::stoi(std::string(seconds_text));
  if (minutes > 59 || seconds > 59) return std::nullopt;
  return static_cast<double>(*hours) + minutes / 60.0 + seconds / 3600.0;
}

// Hours per unit word, or 0 for an unknown word.
double unit_hours(const std::string& unit) {
  if (unit == "h" || unit == "hr" || unit == "hrs" || unit == "hour" || unit == "hours") return 1;
  if (unit == "m" || unit == "min" || unit == "mins" || unit == "minute" || unit == "minutes") return 1 / 60.0;
  if (unit == "s" || unit == "sec" || unit == "secs" || unit == "second" || unit == "seconds") return 1 / 3600.0;
  return 0;
}

}  // namespace

std::optional<double> read_duration(std::string_view text, NumberStyle style) {
  std::string_view s = trim(text);
  if (s.empty()) return std::nullopt;
  if (auto clock = clock_form(s)) return clock;
  if (auto plain = read_amount(s, style)) return *plain >= 0 ? plain : std::nullopt;
  // Number-and-unit pairs.
  const char decimal = style == NumberStyle::DecimalComma ? ',' : '.';
  double total = 0;
  size_t i = 0, pairs = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == ',')) ++i;
    if (i == s.size()) break;
    std::string number;
    while (i < s.size() && (is_digit(s[i]) || s[i] == decimal)) number += s[i] == decimal ? '.' : s[i], ++i;
    while (i < s.size() && s[i] == ' ') ++i;
    std::string unit;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) unit += lower(s[i]), ++i;
    auto value = parse_decimal(number);
    double per = unit_hours(unit);
    if (!value || per == 0) return std::nullopt;
    total += *value * per;
    ++pairs;
  }
  if (pairs == 0 || !std::isfinite(total)) return std::nullopt;
  return total;
}

std::optional<int> read_time_of_day(std::string_view text) {
  std::string_view s = trim(text);
  // The last "H:MM" in the text, with optional ":SS" and "am"/"pm" after it.
  size_t colon = s.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // With seconds, the hour is two colons back.
  size_t start = colon;
  if (colon >= 3 && s[colon - 3] == ':' && is_digit(s[colon - 1]) && is_digit(s[colon - 2])) start = colon - 3;
  size_t hour_begin = start;
  while (hour_begin > 0 && is_digit(s[hour_begin - 1])) --hour_begin;
  if (hour_begin == start || start - hour_begin > 2) return std::nullopt;
  int hour = std::stoi(std::string(s.substr(hour_begin, start - hour_begin)));
  std::string_view after = s.substr(start + 1);
  if (after.size() < 2 || !is_digit(after[0]) || !is_digit(after[1])) return std::nullopt;
  int minute = (after[0] - '0') * 10 + (after[1] - '0');
  after.remove_prefix(2);
  if (after.size() >= 3 && after[0] == ':' && is_digit(after[1]) && is_digit(after[2])) after.remove_prefix(3);
  after = trim(after);
  std::string marker;
  for (char c : after)
    if (c != '.') marker += lower(c);
  if (minute > 59) return std::nullopt;
  if (marker == "am" || marker == "pm") {
    if (hour < 1 || hour > 12) return std::nullopt;
    hour = hour % 12 + (marker == "pm" ? 12 : 0);
  } else if (!marker.empty() && marker != "z") {
    return std::nullopt;
  }
  if (hour > 23) return std::nullopt;
  return hour * 60 + minute;
}

double hours_between(int start_minutes, int end_minutes) {
  int minutes = end_minutes - start_minutes;
  if (minutes < 0) minutes += 24 * 60;
  return minutes / 60.0;
}

}  // namespace varnio
