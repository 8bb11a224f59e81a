#include "figures/win_rate_spread.hpp"

#include <cmath>

namespace varnio {

RateEstimate estimate_rate(const std::vector<TimedResult>& sessions) {
  RateEstimate estimate;
  estimate.sessions = sessions.size();
  double total = 0;
  for (const TimedResult& s : sessions) {
    total += s.result;
    estimate.total_length += s.length;
  }
  if (sessions.empty()) return estimate;
  double rate = total / estimate.total_length;
  estimate.rate = rate;
  if (sessions.size() < 2) return estimate;
  // Two passes: the deviations are taken from the finished rate, which keeps
  // the sum free of the cancellation a one-pass formula would suffer.
  double squares = 0;
  for (const TimedResult& s : sessions) {
    double deviation = s.result - rate * s.length;
    squares += deviation * deviation / s.length;
  }
  estimate.spread = std::sqrt(squares / static_cast<double>(sessions.size()));
  return estimate;
}

double normal_cdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

std::optional<double> sample_sd(const std::vector<double>& values) {
  if (values.size() < 2) return std::nullopt;
  double sum = 0;
  for (double v : values) sum += v;
  double mean = sum / static_cast<double>(values.size());
  double squares = 0;
  for (double v : values) squares += (v - mean) * (v - mean);
  return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

}  // namespace varnio
