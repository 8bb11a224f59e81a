#pragma once
// Dates as other programs write them: the order of day, month and year, read
// into the stored form YYYY-MM-DD. The separator may be '-', '/' or '.' (the
// same one twice), the year may have two digits (00-69 are 2000-2069, 70-99
// are 1970-1999), and a time after the date (" 19:30", "T19:30:00Z") is ignored.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnio {

enum class DateOrder { YearMonthDay, MonthDayYear, DayMonthYear, DayMonthYearDots };

// "YYYY-MM-DD", "MM/DD/YYYY", "DD/MM/YYYY", "DD.MM.YYYY" (the two-digit
// spellings "YY-MM-DD", "MM/DD/YY", "DD/MM/YY" and "DD.MM.YY" name the same orders).
std::optional<DateOrder> date_order_named(std::string_view name);
const char* date_order_name(DateOrder order);

struct DateReading {
  enum Outcome { Read, Empty, Unreadable, NotReal } outcome = Empty;
  std::string date;  // YYYY-MM-DD when read
};
DateReading read_date(std::string_view text, DateOrder order);

// The order the values are written in, when they show it: a four-digit year
// first, or a first or second part above 12 (a day). `ambiguous` is set when
// the values fit more than one order (every part 12 or below) or contradict
// each other; the order is then left for the user to choose.
struct DateOrderGuess {
  std::optional<DateOrder> order;
  bool ambiguous = false;
};
DateOrderGuess guess_date_order(const std::vector<std::string_view>& values);

}  // namespace varnio
