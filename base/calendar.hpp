#pragma once
// Dates of the proleptic Gregorian calendar and instants as milliseconds since
// 1970-01-01T00:00:00Z, worked out with the standard library's calendar types.
// std::chrono::year only spans -32767..32767, so a year is first moved by
// whole 400-year cycles into that span and back: after 400 years the calendar
// repeats to the day and to the weekday. Any year whose day count fits in
// 64 bits is handled, which covers every 64-bit millisecond instant.
#include <cstdint>
#include <string>

namespace varnio {

inline constexpr int64_t MS_PER_DAY = 86'400'000;

struct CivilDate {
  int64_t year = 1970;  // astronomical: 0 is 1 BC
  unsigned month = 1;   // 1-12
  unsigned day = 1;     // 1-31
};

// The number of days of `month` (1-12) in `year`.
int days_in_month(int64_t year, unsigned month);
// A month of 1-12 and a day that exists in that month of that year.
bool valid_date(int64_t year, unsigned month, unsigned day);

// Days from 1970-01-01 to a valid date, negative before it.
int64_t days_since_epoch(int64_t year, unsigned month, unsigned day);
// The date `days` days after 1970-01-01 (before it when negative).
CivilDate date_of_days(int64_t days);
// Weekday of a valid date: 1 = Monday ... 7 = Sunday.
int iso_weekday(int64_t year, unsigned month, unsigned day);

// "YYYY-MM-DD": the year in at least four digits (a negative one as "-001").
std::string date_text(int64_t year, unsigned month, unsigned day);
// "YYYY-MM-DDTHH:MM:SS.mmmZ" of the instant `ms` milliseconds after the epoch
// (before it when negative), in UTC.
std::string iso_of_ms(int64_t ms);

// Milliseconds since the epoch, read from the system clock.
int64_t system_now_ms();

}  // namespace varnio
