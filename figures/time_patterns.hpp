#pragma once
// Results by the time of day a session started (two-hour bins) and by how
// long it lasted (0-2, 2-4, 4-6, 6-8, 8+ hours), gathered record by record.
#include <array>
#include <optional>
#include <string_view>

#include "base/json.hpp"
#include "figures/breakdowns.hpp"

namespace varnio {

// A bin with fewer sessions than this says too little to read a pattern
// from; the page shows "Not enough data" for it.
constexpr int64_t PATTERN_MIN_SESSIONS = 5;

class TimePatterns {
 public:
  // `start_time` is the stored "HH:MM" (or nothing); a record without it
  // counts in no start-hour bin, one without hours > 0 in no length bin.
  void add(double profit, std::optional<double> hours, std::optional<std::string_view> start_time);

  // [{key: 0, 2, ... 22 (the bin's first hour), sessions, profit, hours, hourly, wins}], every bin.
  Json by_start_hour() const;
  // [{key: "0-2", "2-4", "4-6", "6-8", "8+", ...}], every bin; a length on a
  // bin's edge (2 hours) counts in the longer bin.
  Json by_length() const;

 private:
  std::array<GroupTotals, 12> start_hours_;
  std::array<GroupTotals, 5> lengths_;
};

}  // namespace varnio
