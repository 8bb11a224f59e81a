/*
 * Sorts sessions into fixed bins by start hour and by length, and hands the bins out as lists in
 * bin order, empty ones included. The two groupings are independent, so a session may count in
 * both, one or neither.
 */
#include "figures/time_patterns.hpp"

namespace varnio {

namespace {
constexpr const char* LENGTH_KEYS[] = {"0-2", "2-4", "4-6", "6-8", "8+"};

// The hour of a stored "HH:MM", or nothing for any other text.
std::optional<int> hour_of(std::string_view time) {
  if (time.size() != 5 || time[2] != ':') return std::nullopt;
  if (time[0] < '0' || time[0] > '2' || time[1] < '0' || time[1] > '9') return std::nullopt;
  int hour = (time[0] - '0') * 10 + (time[1] - '0');
  // The digit checks alone would let 24 to 29 through. The hour stays below 24, so half of it is
  // at most 11, the last start-hour bin.
  return hour < 24 ? std::optional<int>(hour) : std::nullopt;
}
}  // namespace

void TimePatterns::add(double profit, std::optional<double> hours, std::optional<std::string_view> start_time) {
  if (start_time)
    if (auto hour = hour_of(*start_time)) start_hours_[static_cast<size_t>(*hour / 2)].add(profit, hours);
  if (hours && *hours > 0) {
    // Halving and cutting off gives the bin: 3.5 hours go to bin 1, exactly 2 as well. From 8
    // hours on the index is held at 4.
    size_t bin = *hours >= 8 ? 4 : static_cast<size_t>(*hours / 2);
    lengths_[bin].add(profit, hours);
  }
}

Json TimePatterns::by_start_hour() const {
  Json out = Json::array();
  for (size_t i = 0; i < start_hours_.size(); ++i)
    out.push_back(group_object(Json(static_cast<int64_t>(2 * i)), start_hours_[i]));
  return out;
}

Json TimePatterns::by_length() const {
  Json out = Json::array();
  for (size_t i = 0; i < lengths_.size(); ++i) out.push_back(group_object(Json(LENGTH_KEYS[i]), lengths_[i]));
  return out;
}

}  // namespace varnio
