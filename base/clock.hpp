#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace varnio {

// The current instant as "YYYY-MM-DDTHH:MM:SS.mmmZ" (UTC, milliseconds truncated).
std::string now_iso();
// Today's local date as "YYYY-MM-DD".
std::string local_date_today();
// A fresh random (version 4) UUID in canonical lower-case form.
std::string new_uuid();

// The local calendar date and time of day of an instant, in the computer's
// time zone at the moment of the call.
struct LocalStamp {
  std::string date;  // "YYYY-MM-DD"
  std::string time;  // "HH:MM", 24 hours
};
LocalStamp local_stamp(int64_t ms);

// The program's clock for what it times itself (the live session timer). It
// follows the system clock until it is set; a set clock stands still at its
// instant until it is set or advanced again, so that tests decide how much
// time passes. Safe to read and set from any thread.
class Clock {
 public:
  int64_t now_ms() const;
  void set_ms(int64_t ms);
  // Moves a set clock on by `ms`; a clock that follows the system is first
  // set to the system's instant. Throws std::overflow_error, leaving the
  // clock as it was, when the result would not fit in 64 bits.
  void advance_ms(int64_t ms);

 private:
  static constexpr int64_t FOLLOWS_SYSTEM = INT64_MIN;
  std::atomic<int64_t> set_at_{FOLLOWS_SYSTEM};
};

}  // namespace varnio
