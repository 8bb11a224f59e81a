#include "figures/insights.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/calendar.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"
#include "figures/conversion.hpp"
#include "figures/too_large.hpp"
#include "figures/balances.hpp"
#include "figures/breakdowns.hpp"
#include "store/db.hpp"
#include "figures/group_order.hpp"
#include "store/hands_per_hour.hpp"
#include "store/records.hpp"
#include "store/stakes_label.hpp"
#include "figures/run_shape.hpp"
#include "figures/time_patterns.hpp"
#include "store/bankroll.hpp"
#include "store/play_details.hpp"
#include "figures/top_records.hpp"
#include "figures/tournament_results.hpp"
#include "figures/win_rate_spread.hpp"

namespace varnio {

namespace {

constexpr double Z95 = 1.96;  // two-sided 95 % quantile of the normal distribution
constexpr size_t TOP_COUNT = 5;

Json rounded(std::optional<double> value, int decimals) {
  return value ? Json(round_to(*value, decimals)) : Json(nullptr);
}

Json interval(double centre, double half_width, int decimals) {
  return Json::array({round_to(centre - half_width, decimals), round_to(centre + half_width, decimals)});
}


// A game's results, and what its sessions cost beside the table.
struct GameTotals {
  GroupTotals results;
  double expenses = 0;
};

// Everything the figures need, gathered in one pass over the records.
struct Gathered {
  std::vector<TimedResult> cash_hourly;  // cash records with hours > 0
  std::vector<TimedResult> cash_bb;      // the same, in big blinds, where the big blind is > 0
  int64_t tourn_count = 0, tourn_itm = 0;
  double tourn_profit = 0, tourn_buy_ins = 0;
  std::vector<double> tourn_roi_each;  // percent, records with buy-in > 0
  std::vector<TimedResult> tourn_each;  // each tournament's profit, one tournament long
  RunShape shape;
  TopRecords wins{TOP_COUNT, true}, losses{TOP_COUNT, false};
  std::map<std::string, GroupTotals> months, years;
  std::map<int, GroupTotals> weekdays;
  // By big blind, then small blind (none first): "1/2" and "0.5/2" apart.
  std::map<std::pair<double, std::optional<double>>, GroupTotals> stakes;
  std::unordered_map<std::string, GroupTotals> locations;
  // Profit and expenses of the filtered records; net is the one less the other.
  double profit = 0, expenses = 0;
  std::unordered_map<std::string, GameTotals> games;
  TournamentResults tournament_results;
  // Cash results by stakes and game ("1/2 NLH") and every record's results
  // under each of its tags.
  std::unordered_map<std::string, GroupTotals> game_stakes;
  std::unordered_map<std::string, GroupTotals> tags;
  TimePatterns patterns;
  CurrencyBreakdown by_currency;  // while converting
  Conversion::Notes notes;
};

std::optional<int64_t> optional_integer(const Statement& row, int col) {
  if (row.is_null(col)) return std::nullopt;
  return row.int64(col);
}

// "1/2 NLH", "5/10/20 PLO", "1/2" without a game; a big blind alone ("2 NLH")
// when the small blind is not known.
std::string game_stake_label(std::optional<double> small_blind, double big_blind, std::optional<double> straddle,
                             std::string_view game) {
  std::string label = stakes_label({small_blind, big_blind});
  if (straddle) label += "/" + stake_amount(*straddle);
  if (!game.empty()) label += " " + std::string(game);
  return label;
}

std::optional<double> optional_real(const Statement& row, int col) {
  if (row.is_null(col)) return std::nullopt;
  return row.real(col);
}

// The columns gather() reads: the record's id and three worked out in the
// query, then the record fields it uses, each at the column col() gives.
constexpr const char* WORKED_OUT_COLUMNS = "id, type='Cash', type='Tournament', cash_out-buy_in";
constexpr int WORKED_OUT_COUNT = 4;
constexpr RecordFieldIndex GATHERED_FIELDS[] = {
    FIELD_BUY_IN,      FIELD_CASH_OUT,  FIELD_HOURS,     FIELD_BIG_BLIND,       FIELD_DATE,       FIELD_LOCATION,
    FIELD_TYPE,        FIELD_EXPENSES,  FIELD_GAME,      FIELD_START_TIME,      FIELD_SMALL_BLIND, FIELD_STRADDLE,
    FIELD_FINISH_POSITION, FIELD_FIELD_SIZE, FIELD_ENTRIES, FIELD_BOUNTIES,     FIELD_TAGS,       FIELD_CURRENCY,
};
consteval int col(RecordFieldIndex field) {
  for (int at = 0; at < static_cast<int>(std::size(GATHERED_FIELDS)); ++at)
    if (GATHERED_FIELDS[at] == field) return WORKED_OUT_COUNT + at;
  throw "a field gather() does not read";  // a compile error where it is asked for
}
std::string gathered_columns() {
  std::string columns = WORKED_OUT_COLUMNS;
  for (RecordFieldIndex field : GATHERED_FIELDS) columns += std::string(", ") + RECORD_FIELDS[field].name;
  return columns;
}

void gather(Connection& conn, const Conversion& conv, const FilterSql& filter, Gathered& g) {
  // The type is compared in the query, so the text of most records is never
  // copied out; the record's own text is read only for the top lists.
  // Each record's factor into the player's currency is looked up here, once a
  // record; one without a rate counts only in the breakdown by currency.
  Statement rows = conn.prepare("SELECT " + gathered_columns() + " FROM sessions WHERE " + filter.where +
                                 " ORDER BY date ASC, id ASC");
  filter.bind_to(rows);
  while (rows.step()) {
    int64_t id = rows.int64(0);
    bool cash = rows.int64(1) == 1, tournament = rows.int64(2) == 1;
    const double native_profit = rows.real(3);
    double rate = 1;
    if (conv.active()) {
      std::optional<std::string> named = rows.opt_text(col(FIELD_CURRENCY));
      std::string on = rows.text(col(FIELD_DATE));
      std::optional<Factor> factor = conv.factor(named, on);
      const std::string& currency = named ? *named : *conv.player_currency();
      g.notes.look(currency, on, factor);
      g.by_currency.add(currency, native_profit, rows.is_null(col(FIELD_EXPENSES)) ? 0 : rows.real(col(FIELD_EXPENSES)),
                        factor ? std::optional<double>(factor->factor) : std::nullopt);
      if (!factor) continue;
      rate = factor->factor;
    }
    // Money in the player's currency; big blinds in the record's own.
    double profit = native_profit * rate, buy_in = rows.real(col(FIELD_BUY_IN)) * rate,
           cash_out = rows.real(col(FIELD_CASH_OUT)) * rate;
    std::optional<double> hours = optional_real(rows, col(FIELD_HOURS));
    std::optional<double> big_blind = optional_real(rows, col(FIELD_BIG_BLIND));
    std::string date = rows.text(col(FIELD_DATE));

    if (cash && hours && *hours > 0) {
      g.cash_hourly.push_back({profit, *hours});
      if (big_blind && *big_blind > 0) g.cash_bb.push_back({native_profit / *big_blind, *hours});
    }
    std::optional<std::string> game;
    if (!rows.is_null(col(FIELD_GAME))) game = rows.text(col(FIELD_GAME));
    if (tournament) {
      TournamentRecord t;
      t.id = id;
      t.date = date;
      t.buy_in = buy_in;
      t.cash_out = cash_out;
      t.finish_position = optional_integer(rows, col(FIELD_FINISH_POSITION));
      t.field_size = optional_integer(rows, col(FIELD_FIELD_SIZE));
      t.entries = optional_integer(rows, col(FIELD_ENTRIES));
      t.bounties = optional_real(rows, col(FIELD_BOUNTIES));
      if (t.bounties) *t.bounties *= rate;
      t.game = game ? &*game : nullptr;
      g.tournament_results.add(t);
      ++g.tourn_count;
      if (cash_out > 0) ++g.tourn_itm;
      g.tourn_profit += profit;
      g.tourn_buy_ins += buy_in;
      g.tourn_each.push_back({profit, 1});
      if (buy_in > 0) g.tourn_roi_each.push_back(100 * profit / buy_in);
    }
    g.shape.add(profit, date);

    TopRecords* top = profit > 0 ? &g.wins : profit < 0 ? &g.losses : nullptr;
    if (top && top->would_keep(profit, id)) {
      top->keep(profit, id, top_record_entry(rows, {col(FIELD_DATE), col(FIELD_LOCATION), col(FIELD_TYPE)}, id, profit));
    }

    if (auto day = strict_calendar_date(date)) {
      g.months[date.substr(0, 7)].add(profit, hours);
      g.years[date.substr(0, 4)].add(profit, hours);
      g.weekdays[iso_weekday(day->year, day->month, day->day)].add(profit, hours);
    }
    if (cash && big_blind && *big_blind > 0) {
      GroupTotals& stake = g.stakes[{*big_blind, optional_real(rows, col(FIELD_SMALL_BLIND))}];
      stake.add(profit, hours);
      stake.add_big_blinds(native_profit, *big_blind, hours);
      GroupTotals& game_stake = g.game_stakes[game_stake_label(optional_real(rows, col(FIELD_SMALL_BLIND)),
                                                               *big_blind, optional_real(rows, col(FIELD_STRADDLE)),
                                                               game ? *game : "")];
      game_stake.add(profit, hours);
      game_stake.add_big_blinds(native_profit, *big_blind, hours);
    }
    if (!rows.is_null(col(FIELD_TAGS)))
      for (const std::string& tag : split_tags(rows.text(col(FIELD_TAGS)))) g.tags[tag].add(profit, hours);
    if (!rows.is_null(col(FIELD_LOCATION))) {
      std::string location = rows.text(col(FIELD_LOCATION));
      if (!location.empty()) g.locations[location].add(profit, hours);
    }
    double expenses = rows.is_null(col(FIELD_EXPENSES)) ? 0 : rows.real(col(FIELD_EXPENSES)) * rate;
    g.profit += profit;
    g.expenses += expenses;
    if (game) {
      GameTotals& game_totals = g.games[*game];
      game_totals.results.add(profit, hours);
      game_totals.expenses += expenses;
    }
    if (rows.is_null(col(FIELD_START_TIME))) g.patterns.add(profit, hours, std::nullopt);
    else g.patterns.add(profit, hours, rows.text(col(FIELD_START_TIME)));
  }
}

Json cash_figures(const Gathered& g, const RateEstimate& hourly, double hands_per_hour) {
  Json cash = object_with_room(8);
  cash["sessions"] = static_cast<int64_t>(hourly.sessions);
  cash["hours"] = round_to(hourly.total_length, 1);
  cash["hourly"] = rounded(hourly.rate, 2);
  cash["hourly_sd"] = rounded(hourly.spread, 2);
  cash["hourly_ci95"] = nullptr;
  cash["p_winner"] = nullptr;
  cash["hours_to_prove"] = nullptr;
  if (hourly.spread) {
    double w = *hourly.rate, sd = *hourly.spread, root_hours = std::sqrt(hourly.total_length);
    cash["hourly_ci95"] = interval(w, Z95 * sd / root_hours, 2);
    if (sd > 0) cash["p_winner"] = round_to(normal_cdf(w * root_hours / sd), 4);
    if (sd > 0 && w > 0) {
      double hours = std::pow(Z95 * sd / w, 2);
      cash["hours_to_prove"] = hours < 9e15 ? Json(std::llround(hours)) : Json(std::round(hours));
    }
  }
  // The hourly spread in big blinds, scaled from one hour to 100 hands:
  // a spread grows with the square root of the time played.
  RateEstimate in_bb = estimate_rate(g.cash_bb);
  cash["bb100_sd"] = in_bb.spread ? Json(round_to(*in_bb.spread * std::sqrt(100 / hands_per_hour), 1)) : Json(nullptr);
  return cash;
}

Json tournament_figures(const Gathered& g) {
  Json t = object_with_room(17);
  t["count"] = g.tourn_count;
  t["itm"] = g.tourn_itm;
  t["itm_rate"] = g.tourn_count > 0 ? Json(round_to(100.0 * g.tourn_itm / g.tourn_count, 1)) : Json(nullptr);
  std::optional<double> roi;
  if (g.tourn_buy_ins > 0) roi = g.tourn_profit / g.tourn_buy_ins * 100;
  t["roi"] = rounded(roi, 1);
  std::optional<double> sd = sample_sd(g.tourn_roi_each);
  t["roi_ci95"] = nullptr;
  if (roi && sd) {
    // No tournament loses more than its buy-in, so no ROI lies below −100 %:
    // the normal range is cut there rather than show what cannot happen.
    Json range = interval(*roi, Z95 * *sd / std::sqrt(static_cast<double>(g.tourn_roi_each.size())), 1);
    if (range[0].get<double>() < -100) range[0] = -100.0;
    t["roi_ci95"] = std::move(range);
  }
  g.tournament_results.add_members(t, roi, sd);
  return t;
}

// The chance that a bankroll of B is lost before the win rate w carries it
// away, for results spread by σ per hour: exp(−2·w·B / σ²).
Json risk_of_ruin(const RateEstimate& hourly, std::optional<double> bankroll) {
  if (!bankroll || !hourly.spread) return nullptr;
  double w = *hourly.rate, sd = *hourly.spread;
  if (w <= 0) return 1.0;  // without an edge the bankroll is lost sooner or later
  if (sd == 0) return nullptr;
  return round_to(std::exp(-2 * w * *bankroll / (sd * sd)), 4);
}

// The bankroll whose risk of ruin is 5 %: −σ²·ln(0.05) / (2·w).
Json bankroll_for_5pct(const RateEstimate& hourly) {
  if (!hourly.spread || *hourly.rate <= 0 || *hourly.spread == 0) return nullptr;
  double w = *hourly.rate, sd = *hourly.spread;
  return round_to(-sd * sd * std::log(0.05) / (2 * w), 2);
}

// The risk figures of the tournaments: the same formulas with one
// tournament as the unit (w the profit per tournament, σ its spread), since
// a tournament's result does not grow with its hours as a cash game's does.
// Null while the filter holds no tournament.
Json tournament_risk(const std::vector<TimedResult>& tournaments, std::optional<double> bankroll) {
  if (tournaments.empty()) return nullptr;
  RateEstimate each = estimate_rate(tournaments);
  return Json{{"tournaments", tournaments.size()},
              {"profit_per_tournament", rounded(each.rate, 2)},
              {"spread_per_tournament", rounded(each.spread, 2)},
              {"risk_of_ruin", risk_of_ruin(each, bankroll)},
              {"bankroll_for_5pct", bankroll_for_5pct(each)}};
}

template <typename Key>
Json groups(const std::map<Key, GroupTotals>& totals) {
  Json out = Json::array();
  for (const auto& [key, group] : totals) out.push_back(group_object(Json(key), group));
  return out;
}

Json stake_groups(const std::map<std::pair<double, std::optional<double>>, GroupTotals>& stakes, double hands_per_hour) {
  Json out = Json::array();
  for (const auto& [key, group] : stakes) {
    Json row = group_object(Json(key.first), group);
    row["bb100"] = group_bb100(group, hands_per_hour);
    row["label"] = stakes_label({key.second, key.first});
    out.push_back(std::move(row));
  }
  return out;
}

// Named groups, highest profit first; with their bb/100 when `hands_per_hour` is given.
Json named_groups(const std::unordered_map<std::string, GroupTotals>& named,
                  std::optional<double> hands_per_hour = std::nullopt) {
  Json out = Json::array();
  for (const auto* entry : by_profit_then_name(named, [](const GroupTotals& g) { return g.profit; })) {
    Json row = group_object(Json(entry->first), entry->second);
    if (hands_per_hour) row["bb100"] = group_bb100(entry->second, *hands_per_hour);
    out.push_back(std::move(row));
  }
  return out;
}

// Like the locations, with each game's expenses and net beside its profit.
Json game_groups(const std::unordered_map<std::string, GameTotals>& games) {
  auto order = by_profit_then_name(games, [](const GameTotals& g) { return g.results.profit; });
  Json out = Json::array();
  for (const auto* entry : order) {
    Json row = group_object(Json(entry->first), entry->second.results);
    row["expenses"] = round_to(entry->second.expenses, 2);
    row["net"] = round_to(entry->second.results.profit - entry->second.expenses, 2);
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace

Json get_insights(const std::string& db_file, const Json& filter_arg) {
  FilterSql filter = build_filter(filter_arg);
  Connection conn = get_conn(db_file);
  Conversion conv(conn);
  double hands_per_hour = read_hands_per_hour(conn);
  // A ledger with entries is the bankroll; otherwise the hand-set figure.
  std::optional<double> ledger = ledger_total(conn);
  std::optional<double> bankroll = ledger ? std::optional<double>(std::max(0.0, *ledger)) : stored_bankroll(conn);
  Gathered g;
  gather(conn, conv, filter, g);
  RateEstimate hourly = estimate_rate(g.cash_hourly);

  Json insights = object_with_room(27);
  insights["hands_per_hour"] = hands_per_hour;
  insights["cash"] = cash_figures(g, hourly, hands_per_hour);
  insights["tournaments"] = tournament_figures(g);
  insights["risk_of_ruin"] = risk_of_ruin(hourly, bankroll);
  insights["bankroll_for_5pct"] = bankroll_for_5pct(hourly);
  insights["drawdown"] = g.shape.drawdown();
  insights["streaks"] = g.shape.streaks();
  insights["top_wins"] = g.wins.list();
  insights["top_losses"] = g.losses.list();
  insights["by_month"] = groups(g.months);
  insights["by_year"] = groups(g.years);
  insights["by_weekday"] = groups(g.weekdays);
  insights["by_stake"] = stake_groups(g.stakes, hands_per_hour);
  insights["by_location"] = named_groups(g.locations);
  insights["expenses"] = round_to(g.expenses, 2);
  insights["net"] = round_to(g.profit - g.expenses, 2);
  insights["by_game"] = game_groups(g.games);
  insights["pattern_min_sessions"] = PATTERN_MIN_SESSIONS;
  insights["by_start_hour"] = g.patterns.by_start_hour();
  insights["by_length"] = g.patterns.by_length();
  insights["by_game_stake"] = named_groups(g.game_stakes, hands_per_hour);
  insights["by_tag"] = named_groups(g.tags);
  // Which bankroll the risk of ruin was worked out against.
  insights["bankroll_used"] = bankroll ? Json{{"amount", *bankroll}, {"source", ledger ? "ledger" : "hand_set"}}
                                       : Json(nullptr);
  // What the risk of ruin above covers: cash sessions with their hours; the
  // tournaments of the filter have their own figures beside it.
  insights["risk_covers"] = Json{{"cash_sessions", g.cash_hourly.size()}, {"tournaments_left_out", g.tourn_count}};
  insights["tournament_risk"] = tournament_risk(g.tourn_each, bankroll);

  if (conv.active()) insights["by_currency"] = g.by_currency.list();
  Conversion::write_notes(g.notes, insights);
  note_too_large(insights);
  return insights;
}

}  // namespace varnio
