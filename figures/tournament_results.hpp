#pragma once
// A player's tournament results beyond ROI and cashes: final tables, wins,
// where in the field they finished, ROI by buy-in level and by game, the part
// of the winnings that came from bounties, the biggest score, bullets per
// tournament, and how many tournaments it takes for the ROI's 95 % range to
// leave 0 behind. Fed one tournament at a time in chart order. Each figure
// and its formula: docs/insights.md.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/json.hpp"

namespace varnio {

// The buy-in levels, by the buy-in per bullet: micro below 11, low below 55,
// mid below 215, high from 215.
constexpr std::array<double, 3> BUY_IN_LEVEL_BOUNDS = {11, 55, 215};
constexpr std::array<const char*, 4> BUY_IN_LEVEL_NAMES = {"micro", "low", "mid", "high"};
// A finish at this place or better is a final table.
constexpr int64_t FINAL_TABLE_PLACES = 9;

struct TournamentRecord {
  int64_t id = 0;
  std::string date;
  double buy_in = 0, cash_out = 0;
  std::optional<int64_t> finish_position, field_size, entries;
  std::optional<double> bounties;
  const std::string* game = nullptr;  // null when the record names none
};

class TournamentResults {
 public:
  void add(const TournamentRecord& record);
  // The members after count, itm, itm_rate, roi and roi_ci95 (which stay
  // where they were worked out): `roi` and `roi_sd` are those of the caller,
  // so the number of tournaments to leave 0 behind uses the same range.
  void add_members(Json& out, std::optional<double> roi, std::optional<double> roi_sd) const;

 private:
  struct Level {
    int64_t count = 0, itm = 0;
    double buy_ins = 0, profit = 0;
  };
  static Json level_object(Json key, const Level& level);

  int64_t count_ = 0, final_tables_ = 0, wins_ = 0;
  int64_t placed_ = 0;          // with a finish and a field size
  double percentile_sum_ = 0;   // Σ 100 · finish / field over those
  int64_t bullets_ = 0;
  double cash_outs_ = 0, bounties_ = 0;
  std::optional<TournamentRecord> biggest_;
  std::array<Level, 4> levels_{};
  std::unordered_map<std::string, Level> games_;
};

}  // namespace varnio
