// The program's clock: advances that would not fit in 64 bits are refused and
// leave it where it stood.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "base/clock.hpp"

namespace varnio {
namespace {

TEST(Clock, AdvancesBeyond64BitsAreRefusedAndLeaveTheClockAlone) {
  struct Case {
    int64_t at;
    int64_t by;
    bool fits;
  };
  const Case cases[] = {
      {INT64_MAX - 10, 10, true},  {INT64_MAX - 10, 11, false}, {0, INT64_MAX, true},
      {1, INT64_MAX, false},       {INT64_MIN + 11, -10, true},  {INT64_MIN + 10, -10, false},  // INT64_MIN itself is not an instant
      {-1, INT64_MIN, false},      {INT64_MAX, INT64_MIN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at) + " + " + std::to_string(c.by));
    Clock clock;
    clock.set_ms(c.at);
    if (c.fits) {
      clock.advance_ms(c.by);
      EXPECT_EQ(clock.now_ms(), c.at + c.by);
    } else {
      EXPECT_THROW(clock.advance_ms(c.by), std::overflow_error);
      EXPECT_EQ(clock.now_ms(), c.at);
    }
  }
}

}  // namespace
}  // namespace varnio
