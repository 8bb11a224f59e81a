#pragma once
// Playing time in hours, from a duration ("3:45", "3h 45m", "225 min", "3.75")
// or from the start and end times of a session.
#include <optional>
#include <string_view>

#include "transfer/readers/number_styles.hpp"

namespace varnio {

// Hours of a duration: "H:MM" or "H:MM:SS"; number-and-unit pairs with units
// h, hr, hrs, hour(s), m, min(s), minute(s), s, sec(s), second(s) ("3h 45m",
// "225 min", "1 hour 30 minutes"); a plain number is hours, read in `style`.
std::optional<double> read_duration(std::string_view text, NumberStyle style);

// Minutes after midnight of the last time of day in `text`: "19:30",
// "7:30 PM", "7:30pm", "2021-03-04 19:30:00".
std::optional<int> read_time_of_day(std::string_view text);

// Hours from start to end; an end before the start is past midnight.
double hours_between(int start_minutes, int end_minutes);

}  // namespace varnio
