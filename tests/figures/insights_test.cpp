// The insights object, figure by figure, against small logs worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/files.hpp"
#include "tests/support/add_record.hpp"
#include "tests/support/local_device.hpp"

using namespace varnio;
using varnio::testing::add;
using varnio::testing::LocalDevice;

namespace {
// A record with this profit (buy-in 100) on this date, any type.
void add_profit(LocalDevice& d, double profit, const char* date, const char* type = "Cash") {
  add(d, type, 100, 100 + profit, date);
}
Json insights(LocalDevice& d, const Json& filter = nullptr) { return d.call("get_insights", Json::array({filter})); }
Json pair(double a, double b) { return Json::array({a, b}); }
// The tournament figures that came first: count, itm, itm_rate, roi, roi_ci95.
Json first_tournament_figures(const Json& tournaments) {
  Json out = Json::object();
  for (const char* member : {"count", "itm", "itm_rate", "roi", "roi_ci95"}) out[member] = tournaments[member];
  return out;
}
}  // namespace

TEST(Insights, EmptyLogMembersAndNulls) {
  LocalDevice d;
  Json i = insights(d);
  std::vector<std::string> keys;
  for (auto& [k, v] : i.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"hands_per_hour", "cash", "tournaments", "risk_of_ruin", "bankroll_for_5pct",
                                            "drawdown", "streaks", "top_wins", "top_losses", "by_month", "by_year",
                                            "by_weekday", "by_stake", "by_location", "expenses", "net",
                                            "by_game", "pattern_min_sessions", "by_start_hour", "by_length",
                                            "by_game_stake", "by_tag", "bankroll_used", "risk_covers",
                                            "tournament_risk"}));
  EXPECT_EQ(i["hands_per_hour"], 25);
  EXPECT_EQ(i["cash"], (Json{{"sessions", 0}, {"hours", 0.0}, {"hourly", nullptr}, {"hourly_sd", nullptr},
                             {"hourly_ci95", nullptr}, {"p_winner", nullptr}, {"hours_to_prove", nullptr},
                             {"bb100_sd", nullptr}}));
  EXPECT_EQ(i["tournaments"],
            (Json{{"count", 0}, {"itm", 0}, {"itm_rate", nullptr}, {"roi", nullptr}, {"roi_ci95", nullptr},
                  {"final_tables", 0}, {"wins", 0}, {"placed", 0}, {"avg_finish_percentile", nullptr},
                  {"avg_bullets", nullptr}, {"bounty_share", nullptr}, {"biggest_score", nullptr},
                  {"tournaments_to_exclude_zero", nullptr},
                  {"by_buy_in", Json::parse(R"([
                      {"key":"micro","count":0,"itm":0,"buy_ins":0.0,"profit":0.0,"roi":null},
                      {"key":"low","count":0,"itm":0,"buy_ins":0.0,"profit":0.0,"roi":null},
                      {"key":"mid","count":0,"itm":0,"buy_ins":0.0,"profit":0.0,"roi":null},
                      {"key":"high","count":0,"itm":0,"buy_ins":0.0,"profit":0.0,"roi":null}])")},
                  {"by_game", Json::array()}}));
  EXPECT_TRUE(i["risk_of_ruin"].is_null());
  EXPECT_TRUE(i["bankroll_for_5pct"].is_null());
  EXPECT_EQ(i["drawdown"], (Json{{"max", 0.0}, {"peak_date", nullptr}, {"trough_date", nullptr}, {"current", 0.0},
                                 {"longest_without_new_peak", 0}}));
  EXPECT_EQ(i["streaks"], (Json{{"longest_win", 0}, {"longest_loss", 0}}));
  for (const char* empty :
       {"top_wins", "top_losses", "by_month", "by_year", "by_weekday", "by_stake", "by_location", "by_game",
        "by_game_stake", "by_tag"})
    EXPECT_EQ(i[empty], Json::array()) << empty;
  EXPECT_EQ(i["expenses"], 0.0);
  EXPECT_EQ(i["net"], 0.0);
}

TEST(Insights, CashSpreadConfidenceAndRiskOfRuin) {
  LocalDevice d;
  add(d, "Cash", 100, 200, "2024-01-01", {{"hours", 2}, {"big_blind", 2}});  // x +100, h 2, +50 bb
  add(d, "Cash", 100, 50, "2024-01-02", {{"hours", 1}, {"big_blind", 2}});   // x −50,  h 1, −25 bb
  add(d, "Cash", 100, 170, "2024-01-03", {{"hours", 1}});                    // x +70,  h 1
  add(d, "Cash", 100, 900, "2024-01-04");                                    // no hours: left out
  add(d, "Cash", 100, 900, "2024-01-05", {{"hours", 0}});                    // zero hours: left out
  add(d, "cash", 100, 900, "2024-01-06", {{"hours", 3}});                    // not the type "Cash"
  add(d, "Tournament", 100, 900, "2024-01-07", {{"hours", 3}});
  // n = 3, H = 4, w = 120 / 4 = 30.
  // (x − w·h)²/h: (100−60)²/2 = 800, (−50−30)²/1 = 6400, (70−30)²/1 = 1600; Σ = 8800.
  // σ = √(8800/3) = 54.1603; σ/√H = 27.0801; 1.96 · 27.0801 = 53.0771 → [−23.08, 83.08].
  // P(winner) = Φ(30 · 2 / 54.1603) = Φ(1.10782) = 0.8660.
  // Hours to prove: (1.96 · 54.1603 / 30)² = 3.53846² = 12.52 → 13.
  // In big blinds, the two records with one: y = +50 (h 2), −25 (h 1); w = 25/3;
  // (50 − 16.667)²/2 = 555.56, (−25 − 8.333)²/1 = 1111.11; σ = √(1666.67/2) = 28.8675;
  // at 25 hands an hour, 100 hands are 4 hours: 28.8675 · √4 = 57.7.
  Json cash = insights(d)["cash"];
  EXPECT_EQ(cash, (Json{{"sessions", 3}, {"hours", 4.0}, {"hourly", 30.0}, {"hourly_sd", 54.16},
                        {"hourly_ci95", pair(-23.08, 83.08)}, {"p_winner", 0.866}, {"hours_to_prove", 13},
                        {"bb100_sd", 57.7}}));
  EXPECT_TRUE(insights(d)["risk_of_ruin"].is_null()) << "no bankroll set";
  // −σ²·ln 0.05 / (2w) = 2933.33 · 2.99573 / 60 = 146.458.
  EXPECT_EQ(insights(d)["bankroll_for_5pct"], 146.46);

  // exp(−2 · 30 · 100 / 2933.33) = exp(−2.04545) = 0.1293.
  ASSERT_EQ(d.call("set_bankroll", Json::array({100}))["ok"], true);
  EXPECT_EQ(insights(d)["risk_of_ruin"], 0.1293);

  // 50 hands an hour: 100 hands are 2 hours, 28.8675 · √2 = 40.8.
  ASSERT_EQ(d.call("set_hands_per_hour", Json::array({50})), (Json{{"ok", true}, {"hands_per_hour", 50.0}}));
  Json at_50 = insights(d);
  EXPECT_EQ(at_50["hands_per_hour"], 50.0);
  EXPECT_EQ(at_50["cash"]["bb100_sd"], 40.8);
  // get_stats keeps 25 hands an hour: (50 − 25) bb over 3 h · 25/100 = 33.3.
  EXPECT_EQ(d.call("get_stats", Json::array({nullptr}))["bb100"], 33.3);
  EXPECT_EQ(d.nudges, 7) << "only the seven records asked for a sync";
}

// The risk of ruin is the cash games' (per hour); the tournaments of the
// filter get theirs beside it, one tournament as the unit, and the answer
// says what the cash figure covered and left out.
TEST(Insights, TheRiskOfRuinSaysWhatItCoversAndTournamentsHaveTheirOwn) {
  LocalDevice d;
  add(d, "Cash", 100, 200, "2024-01-01", {{"hours", 2}});
  add(d, "Cash", 100, 50, "2024-01-02", {{"hours", 1}});
  add(d, "Cash", 100, 170, "2024-01-03", {{"hours", 1}});
  add(d, "Tournament", 100, 0, "2024-01-04");
  add(d, "Tournament", 100, 0, "2024-01-05");
  add(d, "Tournament", 100, 500, "2024-01-06");
  ASSERT_EQ(d.call("set_bankroll", Json::array({1000}))["ok"], true);
  Json i = insights(d);
  EXPECT_EQ(i["risk_covers"], (Json{{"cash_sessions", 3}, {"tournaments_left_out", 3}}));
  // Profits −100, −100, +400: w = 200 / 3 = 66.667 a tournament; deviations
  // −166.667, −166.667, +333.333: σ² = (27,777.8 · 2 + 111,111.1) / 3 = 55,555.6,
  // σ = 235.70. exp(−2 · 66.667 · 1000 / 55,555.6) = exp(−2.4) = 0.0907;
  // for 5 %: 55,555.6 · 2.99573 / 133.333 = 1,248.22.
  EXPECT_EQ(i["tournament_risk"], (Json{{"tournaments", 3}, {"profit_per_tournament", 66.67},
                                        {"spread_per_tournament", 235.7}, {"risk_of_ruin", 0.0907},
                                        {"bankroll_for_5pct", 1248.22}}));
  // The cash figures are those of the cash sessions alone, as before.
  EXPECT_EQ(i["bankroll_for_5pct"], 146.46);
  // A filter of cash games only holds no tournament: nothing beside it.
  Json cash_only = insights(d, Json{{"type", "Cash"}});
  EXPECT_TRUE(cash_only["tournament_risk"].is_null());
  EXPECT_EQ(cash_only["risk_covers"], (Json{{"cash_sessions", 3}, {"tournaments_left_out", 0}}));
}

TEST(Insights, CashNullCases) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> sessions;  // profit, hours
    Json cash_expected;
    Json risk, bankroll_for_5pct;
  };
  const Case cases[] = {
      // One session: a rate but no spread.
      {"n = 1",
       {{40, 2}},
       {{"sessions", 1}, {"hours", 2.0}, {"hourly", 20.0}, {"hourly_sd", nullptr}, {"hourly_ci95", nullptr},
        {"p_winner", nullptr}, {"hours_to_prove", nullptr}, {"bb100_sd", nullptr}},
       nullptr, nullptr},
      // Both sessions at exactly 20 an hour: σ = 0, the interval shrinks to the rate, nothing to divide by σ.
      {"sigma 0",
       {{20, 1}, {40, 2}},
       {{"sessions", 2}, {"hours", 3.0}, {"hourly", 20.0}, {"hourly_sd", 0.0}, {"hourly_ci95", pair(20, 20)},
        {"p_winner", nullptr}, {"hours_to_prove", nullptr}, {"bb100_sd", nullptr}},
       nullptr, nullptr},
      // w = (−30 + 10)/2 = −10; deviations −20 and +20: σ = √((400 + 400)/2) = 20; CI −10 ± 1.96·20/√2 = −10 ± 27.72.
      // Φ(−10·√2/20) = Φ(−0.70711) = 0.2398; a losing rate is ruined for sure; no bankroll is enough.
      {"w < 0",
       {{-30, 1}, {10, 1}},
       {{"sessions", 2}, {"hours", 2.0}, {"hourly", -10.0}, {"hourly_sd", 20.0}, {"hourly_ci95", pair(-37.72, 17.72)},
        {"p_winner", 0.2398}, {"hours_to_prove", nullptr}, {"bb100_sd", nullptr}},
       1.0, nullptr},
      // w = 0: deviations ±10, σ = 10; Φ(0) = 0.5.
      {"w = 0",
       {{-10, 1}, {10, 1}},
       {{"sessions", 2}, {"hours", 2.0}, {"hourly", 0.0}, {"hourly_sd", 10.0}, {"hourly_ci95", pair(-13.86, 13.86)},
        {"p_winner", 0.5}, {"hours_to_prove", nullptr}, {"bb100_sd", nullptr}},
       1.0, nullptr},
  };
  for (const Case& c : cases) {
    LocalDevice d;
    d.call("set_bankroll", Json::array({500}));
    int day = 1;
    for (auto [profit, hours] : c.sessions) {
      std::string date = "2024-01-0" + std::to_string(day++);
      add(d, "Cash", 100, 100 + profit, date.c_str(), {{"hours", hours}});
    }
    Json i = insights(d);
    EXPECT_EQ(i["cash"], c.cash_expected) << c.what;
    EXPECT_EQ(i["risk_of_ruin"], c.risk) << c.what;
    EXPECT_EQ(i["bankroll_for_5pct"], c.bankroll_for_5pct) << c.what;
  }
}

TEST(Insights, TournamentsItmRoiAndInterval) {
  LocalDevice d;
  add(d, "Tournament", 100, 0, "2024-01-01");    // −100, r = −100 %
  add(d, "Tournament", 100, 350, "2024-01-02");  // +250, r = +250 %
  add(d, "Tournament", 50, 0, "2024-01-03");     // −50,  r = −100 %
  add(d, "Tournament", 0, 20, "2024-01-04");     // a freeroll cashed: in the money, no r
  add(d, "Cash", 100, 0, "2024-01-05");
  // count 4, itm 2 → 50.0 %; ROI = 120 / 250 = 48.0 %.
  // r: mean 16.667, squares 13611.1 + 54444.4 + 13611.1 = 81666.7, s = √(81666.7/2) = 202.073;
  // 1.96 · 202.073 / √3 = 228.667 → [−180.7, 276.7], whose lower end no ROI
  // can reach: nothing loses more than its buy-in, so it stops at −100.
  EXPECT_EQ(first_tournament_figures(insights(d)["tournaments"]),
            (Json{{"count", 4}, {"itm", 2}, {"itm_rate", 50.0}, {"roi", 48.0}, {"roi_ci95", pair(-100.0, 276.7)}}));
  // (1.96 · 202.073 / 48)² = 8.25131² = 68.08: the 69th tournament at this ROI and spread leaves 0 behind.
  EXPECT_EQ(insights(d)["tournaments"]["tournaments_to_exclude_zero"], 69);
  EXPECT_EQ(insights(d)["tournaments"]["roi"], d.call("get_stats", Json::array({nullptr}))["tourn_roi"]);

  LocalDevice one;
  add(one, "Tournament", 10, 0, "2024-01-01");
  add(one, "Tournament", 0, 0, "2024-01-02");
  // m = 1 record with a buy-in: no interval; ROI −10/10 = −100 %.
  EXPECT_EQ(first_tournament_figures(insights(one)["tournaments"]),
            (Json{{"count", 2}, {"itm", 0}, {"itm_rate", 0.0}, {"roi", -100.0}, {"roi_ci95", nullptr}}));
  EXPECT_EQ(insights(one)["tournaments"]["tournaments_to_exclude_zero"], nullptr) << "no spread with one buy-in";
}

TEST(Insights, TournamentRangeStopsAtMinusOneHundredOnlyWhenItWouldPassIt) {
  struct Case {
    std::vector<std::pair<double, double>> buy_in_cash_out;
    Json expected;
    const char* what;
  };
  // r = 100·profit/buy_in; range roi ± 1.96·s/√m.
  const Case cases[] = {
      // r = −100, +100: roi 0, s = 141.42, half 196 → [−196, 196] cut to −100.
      {{{100, 0}, {100, 200}}, pair(-100.0, 196.0), "a wide range is cut at −100"},
      // r = −10, +10: roi 0, s = 14.142, half 19.6 → [−19.6, 19.6] as it is.
      {{{100, 90}, {100, 110}}, pair(-19.6, 19.6), "a narrow range is left alone"},
  };
  for (const Case& c : cases) {
    LocalDevice d;
    int day = 1;
    for (auto [buy_in, cash_out] : c.buy_in_cash_out)
      add(d, "Tournament", buy_in, cash_out, ("2024-01-0" + std::to_string(day++)).c_str());
    EXPECT_EQ(insights(d)["tournaments"]["roi_ci95"], c.expected) << c.what;
  }
}

TEST(Insights, DrawdownWithTiesAndPeaks) {
  LocalDevice d;
  // profit: running sum, peak, below the peak
  add_profit(d, +100, "2024-03-01");  // 100 peak 100
  add_profit(d, +20, "2024-03-02");   // 120 peak 120
  add_profit(d, -80, "2024-03-03", "Tournament");  // 40, 80 below
  add_profit(d, -40, "2024-03-04");   // 0, 120 below: the deepest, first seen
  add_profit(d, +100, "2024-03-05");  // 100, 20 below
  add_profit(d, 0, "2024-03-06");     // 100, 20 below
  add_profit(d, +20, "2024-03-07");   // 120: equal to the peak, not a new one
  add_profit(d, -120, "2024-03-08");  // 0, 120 below again: a tie, the first stays
  add_profit(d, +150, "2024-03-09");  // 150 new peak, after 6 records without one (03-03 … 03-08)
  add_profit(d, -10, "2024-03-10");   // 140, 10 below now
  EXPECT_EQ(insights(d)["drawdown"], (Json{{"max", 120.0}, {"peak_date", "2024-03-02"}, {"trough_date", "2024-03-04"},
                                           {"current", 10.0}, {"longest_without_new_peak", 6}}));
  // Chart order is date then id: a record added last with the earliest date comes first.
  add_profit(d, -500, "2024-02-01");  // −500 at the very start: below the start at 0
  Json dd = insights(d)["drawdown"];
  // Running sums now −500, −400, −380, −460, −500, −400, −400, −380, −500, −350, −360: no sum above 0.
  EXPECT_EQ(dd, (Json{{"max", 500.0}, {"peak_date", nullptr}, {"trough_date", "2024-02-01"}, {"current", 360.0},
                      {"longest_without_new_peak", 11}}));
}

TEST(Insights, DrawdownRunningSumsCompareAsMoney) {
  LocalDevice d;
  // Cash-out minus buy-in leaves binary crumbs (100.1 − 100 = 0.0999999999999943): the running sum
  // comes back to 0.3 a few billionths above the earlier 0.3, which is no new peak.
  add_profit(d, 0.1, "2024-01-01");
  add_profit(d, 0.2, "2024-01-02");
  add_profit(d, -0.3, "2024-01-03");
  add_profit(d, 0.3, "2024-01-04");
  Json dd = insights(d)["drawdown"];
  EXPECT_EQ(dd["max"], 0.3);
  EXPECT_EQ(dd["trough_date"], "2024-01-03");
  EXPECT_EQ(dd["current"], 0.0);
  EXPECT_EQ(dd["longest_without_new_peak"], 2);
}

TEST(Insights, StreaksEndAtZero) {
  struct Case {
    std::vector<double> profits;
    int longest_win, longest_loss;
  };
  const Case cases[] = {
      {{5, 5, 0, 5, 5}, 2, 0},
      {{-1, 0, -1, -1, -1, 2, -1}, 1, 3},
      {{1, 1, 1, -1, -1, 1}, 3, 2},
  };
  for (const Case& c : cases) {
    LocalDevice d;
    int day = 10;
    for (double p : c.profits) add_profit(d, p, ("2024-01-" + std::to_string(day++)).c_str());
    Json s = insights(d)["streaks"];
    EXPECT_EQ(s, (Json{{"longest_win", c.longest_win}, {"longest_loss", c.longest_loss}})) << Json(c.profits).dump();
  }
}

TEST(Insights, TopWinsAndLossesTieById) {
  LocalDevice d;
  add(d, "Cash", 100, 150, "2024-05-01", {{"location", "Aria"}});  // id 1, +50
  add(d, "Cash", 100, 180, "2024-05-02");                          // id 2, +80
  add(d, "Tournament", 100, 150, "2024-05-03");                    // id 3, +50
  add_profit(d, 10, "2024-05-04");                                  // id 4
  add_profit(d, 20, "2024-05-05");                                  // id 5
  add_profit(d, 30, "2024-05-06");                                  // id 6
  add(d, "Cash", 100, 180, "2024-04-01", {{"location", "Wynn"}});   // id 7, +80, earlier in the chart than id 2
  add_profit(d, -10, "2024-05-07");                                 // id 8
  add_profit(d, -10, "2024-01-01");                                 // id 9, earlier in the chart than id 8
  add_profit(d, 0, "2024-05-08");                                   // id 10: neither
  auto top = [](int id, const char* date, const char* type, const char* location, double profit) {
    return Json{{"id", id}, {"date", date}, {"type", type}, {"location", location}, {"profit", profit}};
  };
  Json i = insights(d);
  EXPECT_EQ(i["top_wins"], (Json::array({top(2, "2024-05-02", "Cash", "", 80.0), top(7, "2024-04-01", "Cash", "Wynn", 80.0),
                                         top(1, "2024-05-01", "Cash", "Aria", 50.0),
                                         top(3, "2024-05-03", "Tournament", "", 50.0),
                                         top(6, "2024-05-06", "Cash", "", 30.0)})));
  EXPECT_EQ(i["top_losses"], (Json::array({top(8, "2024-05-07", "Cash", "", -10.0), top(9, "2024-01-01", "Cash", "", -10.0)})));
}

TEST(Insights, BreakdownsByCalendarStakeAndLocation) {
  LocalDevice d;
  add(d, "Cash", 100, 200, "2024-01-01", {{"hours", 2}, {"big_blind", 2}, {"location", "Aria"}});  // Mon, +100
  add(d, "Cash", 100, 50, "2024-01-08", {{"big_blind", 2}, {"location", "Bellagio"}});             // Mon, −50, no hours
  add(d, "Tournament", 50, 0, "2024-02-03", {{"hours", 3}, {"location", "Aria"}});                 // Sat, −50
  add(d, "Cash", 100, 130, "2025-02-04", {{"hours", 1.5}, {"big_blind", 5}});                      // Tue, +30
  add(d, "Cash", 0, 10, "2024-2-5", {{"hours", 1}, {"big_blind", 5}, {"location", "Bellagio"}});   // not YYYY-MM-DD, +10
  auto group = [](Json key, int sessions, double profit, double hours, Json hourly, int wins) {
    return Json{{"key", key}, {"sessions", sessions}, {"profit", profit}, {"hours", hours}, {"hourly", hourly}, {"wins", wins}};
  };
  Json i = insights(d);
  // Hourly is the profit of the records with hours over their hours: 2024-01 has +100 over 2 h.
  EXPECT_EQ(i["by_month"], (Json::array({group("2024-01", 2, 50, 2, 50.0, 1), group("2024-02", 1, -50, 3, -16.67, 0),
                                         group("2025-02", 1, 30, 1.5, 20.0, 1)})));
  // 2024: (100 − 50) over 5 h = 10.
  EXPECT_EQ(i["by_year"], (Json::array({group("2024", 3, 0, 5, 10.0, 1), group("2025", 1, 30, 1.5, 20.0, 1)})));
  EXPECT_EQ(i["by_weekday"], (Json::array({group(1, 2, 50, 2, 50.0, 1), group(2, 1, 30, 1.5, 20.0, 1),
                                           group(6, 1, -50, 3, -16.67, 0)})));
  // bb/100 as in the statistics: big blinds won over records with hours, per hour·25/100 hands.
  // Stake 2: 100/2 = 50 bb in 2 h = 50 hands → 100.0. Stake 5: (30 + 10)/5 = 8 bb in 2.5 h → 12.8.
  Json stake2 = group(2.0, 2, 50, 2, 50.0, 1), stake5 = group(5.0, 2, 40, 2.5, 16.0, 2);
  stake2["bb100"] = 100.0;
  stake5["bb100"] = 12.8;
  stake2["label"] = "2";  // no small blind written
  stake5["label"] = "5";
  EXPECT_EQ(i["by_stake"], (Json::array({stake2, stake5})));
  // Bellagio's hourly: only the +10 record has hours.
  EXPECT_EQ(i["by_location"], (Json::array({group("Aria", 2, 50, 5, 10.0, 1), group("Bellagio", 2, -40, 1, 10.0, 1)})));

  // The filter applies to every breakdown, the locations included.
  // Cash from 2024-01-02 on: 2024-01-08, 2025-02-04 and "2024-2-5" (which sorts after "2024-01-02" as text).
  Json cash = insights(d, {{"type", "Cash"}, {"start_date", "2024-01-02"}});
  EXPECT_EQ(cash["by_location"], (Json::array({group("Bellagio", 2, -40, 1, 10.0, 1)})));
  EXPECT_EQ(cash["by_year"], (Json::array({group("2024", 1, -50, 0, nullptr, 0), group("2025", 1, 30, 1.5, 20.0, 1)})));

  // No record with a real date in the strict form: no calendar groups at all.
  LocalDevice loose;
  add(loose, "Cash", 0, 10, "2024-2-5", {{"hours", 1}});
  add(loose, "Cash", 0, 10, "2024-02- 6");
  Json l = insights(loose);
  EXPECT_EQ(l["by_month"], Json::array());
  EXPECT_EQ(l["by_year"], Json::array());
  EXPECT_EQ(l["by_weekday"], Json::array());
  EXPECT_EQ(l["cash"]["sessions"], 1);
}

// By stake names its rows as players write stakes, "1/2" and "2/5", and
// keeps 1/2 apart from a big blind of 2 without a small blind.
TEST(Insights, ByStakeRowsAreLabelledWithTheirStakes) {
  LocalDevice d;
  add(d, "Cash", 200, 300, "2024-01-01", {{"hours", 2}, {"small_blind", 1}, {"big_blind", 2}});  // +100
  add(d, "Cash", 200, 150, "2024-01-02", {{"hours", 2}, {"small_blind", 1}, {"big_blind", 2}, {"straddle", 4}});  // −50
  add(d, "Cash", 100, 120, "2024-01-03", {{"hours", 1}, {"big_blind", 2}});                      // +20
  add(d, "Cash", 500, 800, "2024-01-04", {{"hours", 3}, {"small_blind", 2}, {"big_blind", 5}});  // +300
  const Json read = insights(d);
  Json rows = Json::array();
  for (const Json& g : read["by_stake"]) rows.push_back({g["label"], g["key"], g["sessions"], g["profit"]});
  EXPECT_EQ(rows, (Json{{"2", 2.0, 1, 20.0}, {"1/2", 2.0, 2, 50.0}, {"2/5", 5.0, 1, 300.0}}));
}

TEST(Insights, WeekdaysAcrossCenturies) {
  // Known days: 2000-02-29 Tuesday, 1900-03-01 Thursday, 2024-12-29 Sunday, 0001-01-01 Monday.
  LocalDevice d;
  for (const char* date : {"2000-02-29", "1900-03-01", "2024-12-29", "0001-01-01"}) add_profit(d, 1, date);
  Json weekdays = insights(d)["by_weekday"], keys = Json::array();
  for (const Json& g : weekdays) keys.push_back(g["key"]);
  EXPECT_EQ(keys, (Json::array({1, 2, 4, 7})));
}

TEST(Insights, DeletedRecordsAndBadFilters) {
  LocalDevice d;
  add_profit(d, 50, "2024-01-01");
  add_profit(d, -500, "2024-01-02");
  ASSERT_EQ(d.call("delete_session", Json::array({2})), ok_result());
  EXPECT_EQ(insights(d)["drawdown"]["max"], 0.0);
  EXPECT_EQ(insights(d)["top_losses"], Json::array());
  EXPECT_THROW(insights(d, Json("Cash")), std::exception);
  EXPECT_THROW(insights(d, Json::array({1})), std::exception);
  EXPECT_EQ(insights(d, Json(false))["streaks"]["longest_win"], 1);
}

TEST(Insights, HandsPerHourRefusesBadValuesAndStoresNothing) {
  LocalDevice d;
  ASSERT_EQ(d.call("set_hands_per_hour", Json::array({30})), (Json{{"ok", true}, {"hands_per_hour", 30.0}}));
  const std::string message = "Hands per hour must be a number above 0 and at most 1000.";
  for (const Json& bad : {Json("40"), Json(0), Json(-5), Json(1000.5), Json(1e308), Json(), Json::object(), Json(true),
                          Json(std::numeric_limits<double>::quiet_NaN()),
                          Json(std::numeric_limits<double>::infinity())}) {
    EXPECT_EQ(d.call("set_hands_per_hour", Json::array({bad})), error_result(message)) << bad.dump();
  }
  EXPECT_EQ(d.call("set_hands_per_hour", Json::array()), error_result(message)) << "missing";
  EXPECT_EQ(insights(d)["hands_per_hour"], 30.0);
  EXPECT_EQ(varnio::testing::query_value(d.db_file, "SELECT value FROM settings WHERE key='hands_per_hour'"), "30.0");
  EXPECT_EQ(d.call("set_hands_per_hour", Json::array({1000})), (Json{{"ok", true}, {"hands_per_hour", 1000.0}}));
  EXPECT_EQ(d.call("get_settings"), (Json{{"bankroll", nullptr}, {"bankroll_updated", nullptr}}))
      << "get_settings is unchanged";
  EXPECT_EQ(d.nudges, 0) << "the setting is local only";
}

// A session stored with 0 hours (the text "0" is a given zero; the number 0
// is "not given" and stores none) lasted no time: it is in no length bin,
// as one without hours, and never in the shortest.
TEST(Insights, ZeroHourSessionsAreInNoLengthBin) {
  LocalDevice d;
  add(d, "Cash", 100, 130, "2024-03-01", {{"hours", "0"}});
  add(d, "Cash", 100, 90, "2024-03-02", {{"hours", " 0.0 "}});
  add(d, "Cash", 100, 150, "2024-03-03", {{"hours", 1}});
  ASSERT_EQ(varnio::testing::query_value(d.db_file, "SELECT COUNT(*) FROM sessions WHERE hours=0"), 2)
      << "the fixture stores zero hours";
  Json lengths = insights(d)["by_length"];
  ASSERT_EQ(lengths.size(), 5u);
  EXPECT_EQ(lengths[0], (Json{{"key", "0-2"}, {"sessions", 1}, {"profit", 50.0}, {"hours", 1.0}, {"hourly", 50.0},
                              {"wins", 1}}));
  for (size_t bin = 1; bin < 5; ++bin) EXPECT_EQ(lengths[bin]["sessions"], 0) << lengths[bin]["key"];
}

TEST(Insights, UnusableStoredSettingFailsTheRead) {
  LocalDevice d;
  {
    Connection conn(d.db_file);
    conn.exec("INSERT INTO settings(key,value) VALUES('hands_per_hour','-3')");
    conn.commit();
  }
  EXPECT_THROW(insights(d), std::exception);
}

TEST(Insights, TimePatternsByStartHourAndLength) {
  LocalDevice d;
  struct Row {
    const char* start_time;  // nullptr: not given
    Json hours;
    double profit;
  } rows[] = {
      {"00:00", 1.5, 30},    // hour bin 0, length 0-2
      {"01:59", 2, -10},     // hour bin 0; 2 hours is the edge: length 2-4
      {"02:00", 4, 40},      // hour bin 2; length 4-6
      {"19:30", 7.5, -75},   // hour bin 18; length 6-8
      {"23:59", 8, 80},      // hour bin 22; 8 hours: 8+
      {"23:00", 12, 24},     // hour bin 22; 8+
      {nullptr, 3, 9},       // no start time: length 2-4 only
      {"12:00", nullptr, 5}, // no hours: hour bin 12, no length; counted without hours
      {"12:30", 0, 7},       // zero hours: like no hours
  };
  for (const Row& r : rows) {
    Json extra = Json::object();
    if (r.start_time) extra["start_time"] = r.start_time;
    if (!r.hours.is_null()) extra["hours"] = r.hours;
    add(d, "Cash", 100, 100 + r.profit, "2024-03-01", extra);
  }
  Json i = insights(d);
  EXPECT_EQ(i["pattern_min_sessions"], 5);
  Json hours = i["by_start_hour"];
  ASSERT_EQ(hours.size(), 12u);
  for (size_t bin = 0; bin < 12; ++bin) EXPECT_EQ(hours[bin]["key"], 2 * bin);
  EXPECT_EQ(hours[0], (Json{{"key", 0}, {"sessions", 2}, {"profit", 20.0}, {"hours", 3.5}, {"hourly", 5.71}, {"wins", 1}}));
  EXPECT_EQ(hours[1], (Json{{"key", 2}, {"sessions", 1}, {"profit", 40.0}, {"hours", 4.0}, {"hourly", 10.0}, {"wins", 1}}));
  EXPECT_EQ(hours[6], (Json{{"key", 12}, {"sessions", 2}, {"profit", 12.0}, {"hours", 0.0}, {"hourly", nullptr}, {"wins", 2}}));
  EXPECT_EQ(hours[9]["profit"], -75.0);
  EXPECT_EQ(hours[11], (Json{{"key", 22}, {"sessions", 2}, {"profit", 104.0}, {"hours", 20.0}, {"hourly", 5.2}, {"wins", 2}}));
  EXPECT_EQ(hours[5]["sessions"], 0);

  Json lengths = i["by_length"];
  ASSERT_EQ(lengths.size(), 5u);
  const char* keys[] = {"0-2", "2-4", "4-6", "6-8", "8+"};
  const int64_t sessions[] = {1, 2, 1, 1, 2};
  const double profits[] = {30, -1, 40, -75, 104};
  for (size_t bin = 0; bin < 5; ++bin) {
    EXPECT_EQ(lengths[bin]["key"], keys[bin]);
    EXPECT_EQ(lengths[bin]["sessions"], sessions[bin]) << keys[bin];
    EXPECT_EQ(lengths[bin]["profit"], profits[bin]) << keys[bin];
  }
  EXPECT_EQ(lengths[1]["hours"], 5.0);
  EXPECT_EQ(lengths[1]["hourly"], -0.2);

  // The filter applies: tournaments only leaves every bin empty.
  Json none = insights(d, Json{{"type", "Tournament"}});
  for (const Json& bin : none["by_start_hour"]) EXPECT_EQ(bin["sessions"], 0);
  for (const Json& bin : none["by_length"]) EXPECT_EQ(bin["sessions"], 0);
}
