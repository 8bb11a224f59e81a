#pragma once
// The tax year's part of the year summary: the large wins (sessions whose
// single win is at least the player's threshold), the estimate of the chosen
// loss rule, and how much of the year was logged at the time, "N of M
// sessions logged within 24 hours of the day played", with the others
// listed. What each figure is: docs/reports.md.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "store/tax_year_settings.hpp"

namespace varnio {

// At most this many sessions are listed in each list; the counts and sums
// always cover all of them.
constexpr size_t MAX_TAX_YEAR_LISTED = 500;

// A session as the lists name it.
struct TaxYearSession {
  int64_t id = 0;
  std::string date, type, location, game, start_time;
  double profit = 0;
  std::optional<std::string> logged_at, logged_how;
};

// Whether a session dated `date` (the stored local date) and first written
// at `logged_at` (a UTC instant) was logged within 24 hours of the day
// played: in the computer's time zone, on that day or the next. Nothing when
// either is unknown or unreadable. A session logged before its day is not.
std::optional<bool> logged_in_time(const std::string& date, const std::optional<std::string>& logged_at);

class TaxYearTotals {
 public:
  explicit TaxYearTotals(TaxYearSettings settings) : settings_(settings) {}
  void add(const TaxYearSession& session);
  // The members large_wins, loss_estimate and logged, added to `summary`,
  // whose gross_winnings and gross_losses the estimate starts from (exact
  // sums, before rounding).
  void put(Json& summary, int64_t year, double gross_winnings, double gross_losses) const;

 private:
  TaxYearSettings settings_;
  int64_t large_count_ = 0;
  double large_total_ = 0;
  Json large_list_ = Json::array();
  int64_t sessions_ = 0, in_time_ = 0, unknown_ = 0, late_ = 0;
  Json others_ = Json::array();
};

}  // namespace varnio
