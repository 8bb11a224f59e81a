#pragma once
// The shape of a run of results in chart order: the deepest fall from a
// running peak, the current distance below the peak, the longest stretch
// without a new peak, and the longest winning and losing streaks.
#include <cstdint>
#include <string>

#include "base/json.hpp"

namespace varnio {

class RunShape {
 public:
  // The next record in chart order.
  void add(double profit, const std::string& date);

  // {max, peak_date, trough_date, current, longest_without_new_peak}
  Json drawdown() const;
  // {longest_win, longest_loss}
  Json streaks() const;

 private:
  double running_ = 0;
  double peak_ = 0;  // the start at 0 counts as the first peak
  Json peak_date_ = nullptr;
  double max_drop_ = 0;
  Json max_peak_date_ = nullptr, max_trough_date_ = nullptr;
  int64_t since_peak_ = 0, longest_since_peak_ = 0;
  int64_t wins_ = 0, losses_ = 0, longest_win_ = 0, longest_loss_ = 0;
};

}  // namespace varnio
