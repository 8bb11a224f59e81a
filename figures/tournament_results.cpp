/*
 * Adds up tournaments one at a time and turns the sums into members of the caller's object. Each
 * tournament goes into one buy-in level and, when it names a game, into that game's group as well;
 * both kinds share the same sums and the same output form. Ratios are worked out only at the end,
 * from unrounded sums, and become null where their divisor is 0.
 */
#include "figures/tournament_results.hpp"

#include <cmath>

#include "base/values.hpp"
#include "figures/group_order.hpp"

namespace varnio {

namespace {
constexpr double Z95 = 1.96;  // two-sided 95 % quantile of the normal distribution

size_t level_of(double buy_in_per_bullet) {
  // A buy-in equal to a bound belongs to the higher level: 55 passes 11 and 55 but not 215, giving
  // level 2, "mid".
  size_t level = 0;
  while (level < BUY_IN_LEVEL_BOUNDS.size() && buy_in_per_bullet >= BUY_IN_LEVEL_BOUNDS[level]) ++level;
  return level;
}
}  // namespace

void TournamentResults::add(const TournamentRecord& r) {
  ++count_;
  if (r.finish_position) {
    if (*r.finish_position <= FINAL_TABLE_PLACES) ++final_tables_;
    if (*r.finish_position == 1) ++wins_;
    if (r.field_size && *r.field_size > 0) {
      ++placed_;
      // Lower is better: 9th of 90 adds 10. A finish without a field size still counts towards
      // final tables and wins, but not here.
      percentile_sum_ += 100.0 * static_cast<double>(*r.finish_position) / static_cast<double>(*r.field_size);
    }
  }
  // A tournament without its bullets written down was played with one.
  int64_t bullets = r.entries.value_or(1);
  bullets_ += bullets;
  cash_outs_ += r.cash_out;
  // The copy keeps r.game as a bare pointer, which add_members never follows, so the name need not
  // outlive this call.
  bounties_ += r.bounties.value_or(0);
  // The largest cash-out; the earlier of equal ones (the records come in chart order).
  if (r.cash_out > 0 && (!biggest_ || r.cash_out > biggest_->cash_out)) biggest_ = r;

  double profit = r.cash_out - r.buy_in;
  auto add_to = [&](Level& level) {
    ++level.count;
    if (r.cash_out > 0) ++level.itm;
    level.buy_ins += r.buy_in;
    level.profit += profit;
  };
  // buy_in covers all bullets, so it is divided for the level only: 100 over two bullets is 50
  // each, "low", while the level's buy_ins grows by 100.
  add_to(levels_[level_of(r.buy_in / static_cast<double>(bullets))]);
  if (r.game) add_to(games_[*r.game]);
}

Json TournamentResults::level_object(Json key, const Level& level) {
  Json out = object_with_room(6);
  out["key"] = std::move(key);
  out["count"] = level.count;
  out["itm"] = level.itm;
  out["buy_ins"] = round_to(level.buy_ins, 2);
  out["profit"] = round_to(level.profit, 2);
  out["roi"] = level.buy_ins > 0 ? Json(round_to(level.profit / level.buy_ins * 100, 1)) : Json(nullptr);
  return out;
}

void TournamentResults::add_members(Json& out, std::optional<double> roi, std::optional<double> roi_sd) const {
  out["final_tables"] = final_tables_;
  out["wins"] = wins_;
  out["placed"] = placed_;
  out["avg_finish_percentile"] = placed_ > 0 ? Json(round_to(percentile_sum_ / static_cast<double>(placed_), 1))
                                             : Json(nullptr);
  out["avg_bullets"] = count_ > 0 ? Json(round_to(static_cast<double>(bullets_) / static_cast<double>(count_), 2))
                                  : Json(nullptr);
  out["bounty_share"] = cash_outs_ > 0 ? Json(round_to(100 * bounties_ / cash_outs_, 1)) : Json(nullptr);
  if (biggest_) {
    Json score = object_with_room(6);
    score["id"] = biggest_->id;
    score["date"] = biggest_->date;
    score["cash_out"] = round_to(biggest_->cash_out, 2);
    score["profit"] = round_to(biggest_->cash_out - biggest_->buy_in, 2);
    score["finish_position"] = biggest_->finish_position ? Json(*biggest_->finish_position) : Json(nullptr);
    score["field_size"] = biggest_->field_size ? Json(*biggest_->field_size) : Json(nullptr);
    out["biggest_score"] = std::move(score);
  } else {
    out["biggest_score"] = nullptr;
  }
  // The smallest n with 1.96 · s / √n < |roi|: the range of n tournaments at
  // today's ROI and spread no longer holds 0.
  Json to_exclude_zero = nullptr;
  if (roi && roi_sd && *roi != 0) {
    // Solved for n, the condition is n > (1.96 · s / roi)², and floor plus 1 gives the first whole
    // number strictly above. With roi 20 and spread 200 that is 19.6² = 384.16, so 385. Both must
    // be in the same unit; squaring makes the sign of roi irrelevant.
    double needed = std::floor(std::pow(Z95 * *roi_sd / *roi, 2)) + 1;
    // A roi close to 0 can make the number huge, so it is cast to an integer only while it surely
    // fits one.
    to_exclude_zero = needed < 9e15 ? Json(static_cast<int64_t>(needed)) : Json(needed);
  }
  out["tournaments_to_exclude_zero"] = std::move(to_exclude_zero);

  Json levels = Json::array();
  for (size_t level = 0; level < levels_.size(); ++level)
    levels.push_back(level_object(BUY_IN_LEVEL_NAMES[level], levels_[level]));
  out["by_buy_in"] = std::move(levels);
  Json games = Json::array();
  // games_ is an unordered map, so its entries are put in order before they are listed.
  for (const auto* entry : by_profit_then_name(games_, [](const Level& l) { return l.profit; }))
    games.push_back(level_object(entry->first, entry->second));
  out["by_game"] = std::move(games);
}

}  // namespace varnio
