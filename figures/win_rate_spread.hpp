#pragma once
// How sure a win rate is: the spread of results around a rate per unit of
// playing time, for sessions of unequal length, and the figures that follow
// from it (confidence interval, chance of being a winner, time to prove it,
// risk of ruin).
#include <optional>
#include <vector>

namespace varnio {

// One session: its result and how long it lasted (> 0).
struct TimedResult {
  double result;
  double length;
};

struct RateEstimate {
  size_t sessions = 0;
  double total_length = 0;
  std::optional<double> rate;    // Σresult / Σlength; none without sessions
  std::optional<double> spread;  // σ per unit of length; none below 2 sessions
};

// rate w = Σxᵢ / Σhᵢ and σ = √( Σ (xᵢ − w·hᵢ)² / hᵢ / n ): each session's
// deviation from what the rate predicts for its length, scaled to one unit of
// length, so a four-hour session counts four times an hour's worth.
RateEstimate estimate_rate(const std::vector<TimedResult>& sessions);

// Φ(z), the standard normal distribution function.
double normal_cdf(double z);

// The sample standard deviation (divisor n − 1); none below 2 values.
std::optional<double> sample_sd(const std::vector<double>& values);

}  // namespace varnio
