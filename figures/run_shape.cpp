#include "figures/run_shape.hpp"

#include <algorithm>

#include "base/values.hpp"

namespace varnio {

namespace {
// Running sums are carried at full precision; sums that differ by less than
// this are the same amount of money reached along different additions
// (0.1 + 0.2 against 0.3), so they count as equal for peaks and ties.
constexpr double SAME_AMOUNT = 1e-9;
}  // namespace

void RunShape::add(double profit, const std::string& date) {
  running_ += profit;
  if (running_ > peak_ + SAME_AMOUNT) {
    peak_ = running_;
    peak_date_ = date;
    since_peak_ = 0;
  } else {
    longest_since_peak_ = std::max(longest_since_peak_, ++since_peak_);
    // Only a strictly deeper fall replaces the one found first.
    double drop = peak_ - running_;
    if (drop > max_drop_ + SAME_AMOUNT) {
      max_drop_ = drop;
      max_peak_date_ = peak_date_;
      max_trough_date_ = date;
    }
  }
  wins_ = profit > 0 ? wins_ + 1 : 0;
  losses_ = profit < 0 ? losses_ + 1 : 0;
  longest_win_ = std::max(longest_win_, wins_);
  longest_loss_ = std::max(longest_loss_, losses_);
}

Json RunShape::drawdown() const {
  Json out = object_with_room(5);
  out["max"] = round_to(max_drop_, 2);
  out["peak_date"] = max_peak_date_;
  out["trough_date"] = max_trough_date_;
  out["current"] = round_to(std::max(0.0, peak_ - running_), 2);
  out["longest_without_new_peak"] = longest_since_peak_;
  return out;
}

Json RunShape::streaks() const { return Json{{"longest_win", longest_win_}, {"longest_loss", longest_loss_}}; }

}  // namespace varnio
