#include "transfer/readers/date_orders.hpp"

#include <array>

#include "base/calendar.hpp"
#include "base/values.hpp"

namespace varnio {

namespace {

// The three numeric parts of a date as written, before any order is applied.
struct DateParts {
  std::array<std::string_view, 3> parts;
  char separator = 0;
};

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int number_of(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// The date part of `text`: up to the first space or 'T' that follows it.
std::optional<DateParts> split_date(std::string_view text) {
  std::string_view s = trim(text);
  size_t end = s.find_first_of(" T\t");
  if (end != std::string_view::npos) s = s.substr(0, end);
  if (!s.empty() && s.back() == '.') s.remove_suffix(1);  // "04.03.2021." as some locales write it
  DateParts out;
  size_t first = s.find_first_of("-/.");
  if (first == std::string_view::npos) return std::nullopt;
  out.separator = s[first];
  size_t second = s.find(out.separator, first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  out.parts = {s.substr(0, first), s.substr(first + 1, second - first - 1), s.substr(second + 1)};
  for (auto part : out.parts)
    if (!all_digits(part) || part.size() > 4) return std::nullopt;
  return out;
}

}  // namespace

std::optional<DateOrder> date_order_named(std::string_view name) {
  if (name == "YYYY-MM-DD" || name == "YY-MM-DD") return DateOrder::YearMonthDay;
  if (name == "MM/DD/YYYY" || name == "MM/DD/YY") return DateOrder::MonthDayYear;
  if (name == "DD/MM/YYYY" || name == "DD/MM/YY") return DateOrder::DayMonthYear;
  if (name == "DD.MM.YYYY" || name == "DD.MM.YY") return DateOrder::DayMonthYearDots;
  return std::nullopt;
}

const char* date_order_name(DateOrder order) {
  switch (order) {
    case DateOrder::YearMonthDay: return "YYYY-MM-DD";
    case DateOrder::MonthDayYear: return "MM/DD/YYYY";
    case DateOrder::DayMonthYear: return "DD/MM/YYYY";
    case DateOrder::DayMonthYearDots: return "DD.MM.YYYY";
  }
  return "YYYY-MM-DD";
}

DateReading read_date(std::string_view text, DateOrder order) {
  DateReading reading;
  if (trim(text).empty()) return reading;
  reading.outcome = DateReading::Unreadable;
  auto split = split_date(text);
  if (!split) return reading;
  std::string_view year_text, month_text, day_text;
  const auto& p = split->parts;
  switch (order) {
    case DateOrder::YearMonthDay: year_text = p[0], month_text = p[1], day_text = p[2]; break;
    case DateOrder::MonthDayYear: month_text = p[0], day_text = p[1], year_text = p[2]; break;
    case DateOrder::DayMonthYear:
    case DateOrder::DayMonthYearDots: day_text = p[0], month_text = p[1], year_text = p[2]; break;
  }
  if (month_text.size() > 2 || day_text.size() > 2 || (year_text.size() != 4 && year_text.size() != 2))
    return reading;
  int year = number_of(year_text);
  if (year_text.size() == 2) year += year < 70 ? 2000 : 1900;
  int month = number_of(month_text), day = number_of(day_text);
  if (year < 1 || !valid_date(year, static_cast<unsigned>(month), static_cast<unsigned>(day))) {
    reading.outcome = DateReading::NotReal;
    return reading;
  }
  reading.outcome = DateReading::Read;
  reading.date = date_text(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return reading;
}

DateOrderGuess guess_date_order(const std::vector<std::string_view>& values) {
  bool year_first = false, day_first = false, month_first = false, other = false, dots = false;
  for (std::string_view value : values) {
    auto split = split_date(value);
    if (!split) continue;
    const auto& p = split->parts;
    if (p[0].size() == 4) {
      year_first = true;
      continue;
    }
    other = true;
    if (split->separator == '.') dots = true;
    if (number_of(p[0]) > 12) day_first = true;
    if (number_of(p[1]) > 12) month_first = true;
  }
  DateOrderGuess guess;
  if (year_first && !other) {
    guess.order = DateOrder::YearMonthDay;
  } else if (year_first || (day_first && month_first) || (other && !day_first && !month_first)) {
    guess.ambiguous = true;
  } else if (day_first) {
    guess.order = dots ? DateOrder::DayMonthYearDots : DateOrder::DayMonthYear;
  } else if (month_first) {
    guess.order = DateOrder::MonthDayYear;
  }
  return guess;
}

}  // namespace varnio
