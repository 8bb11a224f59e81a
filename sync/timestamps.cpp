#include "sync/timestamps.hpp"

#include <cctype>
#include <optional>
#include <string_view>

#include "base/calendar.hpp"

namespace varnio {

namespace {

// Reads exactly `count` digits at `pos`.
std::optional<int64_t> digits(std::string_view text, size_t& pos, size_t count) {
  if (pos + count > text.size()) return std::nullopt;
  int64_t value = 0;
  for (size_t i = 0; i < count; ++i) {
    char c = text[pos + i];
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  pos += count;
  return value;
}

bool take(std::string_view text, size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// The parse itself; `text` is trimmed and has "+00:00" in place of every Z.
std::optional<int64_t> parse(std::string_view text) {
  size_t pos = 0;
  auto year = digits(text, pos, 4);
  if (!year || !take(text, pos, '-')) return std::nullopt;
  auto month = digits(text, pos, 2);
  if (!month || !take(text, pos, '-')) return std::nullopt;
  auto day = digits(text, pos, 2);
  if (!day || !valid_date(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day))) return std::nullopt;

  int64_t hour = 0, minute = 0, second = 0, millis = 0;
  bool below_ms = false;  // a non-zero fraction beyond the third digit
  if (pos < text.size() && (text[pos] == 'T' || text[pos] == ' ')) {
    ++pos;
    auto h = digits(text, pos, 2);
    if (!h) return std::nullopt;
    hour = *h;
    if (take(text, pos, ':')) {
      auto mi = digits(text, pos, 2);
      if (!mi) return std::nullopt;
      minute = *mi;
      if (take(text, pos, ':')) {
        auto s = digits(text, pos, 2);
        if (!s) return std::nullopt;
        second = *s;
        if (take(text, pos, '.') || take(text, pos, ',')) {
          size_t start = pos;
          while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            size_t index = pos - start;
            if (index < 3)
              millis = millis * 10 + (text[pos] - '0');
            else if (text[pos] != '0')
              below_ms = true;
            ++pos;
          }
          size_t count = pos - start;
          if (count == 0) return std::nullopt;
          for (size_t i = count; i < 3; ++i) millis *= 10;
        }
      }
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  }

  int64_t offset_ms = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    auto oh = digits(text, pos, 2);
    if (!oh) return std::nullopt;
    int64_t om = 0;
    if (pos < text.size()) {
      take(text, pos, ':');
      auto m = digits(text, pos, 2);
      if (!m) return std::nullopt;
      om = *m;
    }
    if (*oh > 23 || om > 59) return std::nullopt;
    offset_ms = sign * (*oh * 3600000 + om * 60000);
  }
  if (pos != text.size()) return std::nullopt;

  int64_t ms = days_since_epoch(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * MS_PER_DAY +
               hour * 3600000 + minute * 60000 + second * 1000 + millis - offset_ms;
  // The part below a millisecond is cut toward zero, also before the epoch.
  if (below_ms && ms < 0) ms += 1;
  return ms;
}

bool given(const Json& value) {
  if (value.is_null()) return false;
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) return !value.get_ref<const std::string&>().empty();
  return !value.empty();
}

}  // namespace

int64_t ms_from_stamp(const Json& value) {
  if (!given(value)) return 0;
  std::string text = value.is_string() ? value.get<std::string>() : value.dump();
  size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return 0;
  size_t last = text.find_last_not_of(" \t\r\n\f\v");
  text = text.substr(first, last - first + 1);
  std::string replaced;
  replaced.reserve(text.size() + 8);
  for (char c : text) {
    if (c == 'Z')
      replaced += "+00:00";
    else
      replaced += c;
  }
  return parse(replaced).value_or(0);
}

std::string stamp_from_ms(int64_t ms) { return iso_of_ms(ms < 0 ? 0 : ms); }

}  // namespace varnio
