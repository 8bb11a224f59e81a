#include "base/calendar.hpp"

#include <chrono>
#include <cstdio>

namespace varnio {

namespace {

namespace chr = std::chrono;

constexpr int64_t YEARS_PER_CYCLE = 400;
constexpr int64_t DAYS_PER_CYCLE =
    (chr::sys_days{chr::year{400} / 1 / 1} - chr::sys_days{chr::year{0} / 1 / 1}).count();
// The cycle is a whole number of weeks, so moving a date by cycles keeps its weekday.
static_assert(DAYS_PER_CYCLE % 7 == 0);

// Division rounding toward negative infinity, for a positive divisor, with a
// remainder of 0 to divisor - 1. Worked from the truncating division so that
// no product can overflow, even at the ends of int64_t.
struct FloorDivision {
  int64_t quotient;
  int64_t remainder;
};

FloorDivision floor_divide(int64_t value, int64_t divisor) {
  FloorDivision out{value / divisor, value % divisor};
  if (out.remainder < 0) {
    --out.quotient;
    out.remainder += divisor;
  }
  return out;
}

// `year` as a year of 0-399 plus whole cycles.
struct CycleYear {
  int64_t cycles;
  chr::year year;
};

CycleYear split_year(int64_t year) {
  FloorDivision cycles = floor_divide(year, YEARS_PER_CYCLE);
  return {cycles.quotient, chr::year{static_cast<int>(cycles.remainder)}};
}

}  // namespace

int days_in_month(int64_t year, unsigned month) {
  chr::year_month_day_last last{split_year(year).year, chr::month_day_last{chr::month{month}}};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

bool valid_date(int64_t year, unsigned month, unsigned day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= static_cast<unsigned>(days_in_month(year, month));
}

int64_t days_since_epoch(int64_t year, unsigned month, unsigned day) {
  CycleYear split = split_year(year);
  chr::sys_days in_cycle{chr::year_month_day{split.year, chr::month{month}, chr::day{day}}};
  return in_cycle.time_since_epoch().count() + split.cycles * DAYS_PER_CYCLE;
}

CivilDate date_of_days(int64_t days) {
  FloorDivision cycles = floor_divide(days, DAYS_PER_CYCLE);
  // Less than one cycle after 1970-01-01: a date of 1970-2369, well inside std::chrono::year.
  chr::year_month_day date{chr::sys_days{chr::days{cycles.remainder}}};
  return {static_cast<int>(date.year()) + cycles.quotient * YEARS_PER_CYCLE, static_cast<unsigned>(date.month()),
          static_cast<unsigned>(date.day())};
}

int iso_weekday(int64_t year, unsigned month, unsigned day) {
  chr::sys_days in_cycle{chr::year_month_day{split_year(year).year, chr::month{month}, chr::day{day}}};
  return static_cast<int>(chr::weekday{in_cycle}.iso_encoding());
}

std::string date_text(int64_t year, unsigned month, unsigned day) {
  char text[48];
  int n = std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(year), month, day);
  return std::string(text, static_cast<size_t>(n));
}

std::string iso_of_ms(int64_t ms) {
  FloorDivision days = floor_divide(ms, MS_PER_DAY);
  int64_t in_day = days.remainder;
  CivilDate date = date_of_days(days.quotient);
  char text[64];
  int n = std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ",
                        static_cast<long long>(date.year), date.month, date.day,
                        static_cast<long long>(in_day / 3'600'000), static_cast<long long>(in_day / 60'000 % 60),
                        static_cast<long long>(in_day / 1000 % 60), static_cast<long long>(in_day % 1000));
  return std::string(text, static_cast<size_t>(n));
}

int64_t system_now_ms() {
  return chr::duration_cast<chr::milliseconds>(chr::system_clock::now().time_since_epoch()).count();
}

}  // namespace varnio
