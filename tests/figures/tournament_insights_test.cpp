// The tournament figures, the results by game and stake and by tag, against
// a small log worked out by hand: ties, a finish without its field, bullets
// that move a tournament to a lower buy-in level, bounties, every level's
// boundary, and records with no tag, one, or several.
#include <gtest/gtest.h>

#include "tests/support/add_record.hpp"
#include "tests/support/local_device.hpp"

using namespace varnio;
using varnio::testing::add;
using varnio::testing::LocalDevice;

namespace {

Json insights(LocalDevice& d, const Json& filter = nullptr) { return d.call("get_insights", Json::array({filter})); }

// The log of the tests below. Tournaments (buy-in per bullet → level):
//   1  5 →    0, place 60 of 100              5 → micro
//   2  20 →   0, 2 bullets, NLH              10 → micro
//   3  33 →  200, place 1 of 50, bounties 50, NLH, tags deep run + good table   33 → low
//   4  110 → 400, place 9 (field not known), bounties 100, PLO               110 → mid
//   5  215 → 400, place 10 of 40                                            215 → high
//   6  55 →   0, PLO                                                         55 → mid
//   7  22 →   0, 2 bullets                                                   11 → low
// and cash sessions with stakes, games and tags.
void fill(LocalDevice& d) {
  add(d, "Tournament", 5, 0, "2024-01-01", {{"field_size", 100}, {"finish_position", 60}});
  add(d, "Tournament", 20, 0, "2024-01-02", {{"entries", 2}, {"game", "NLH"}});
  add(d, "Tournament", 33, 200, "2024-01-03",
      {{"field_size", 50}, {"finish_position", 1}, {"bounties", 50}, {"game", "NLH"}, {"tags", "deep run, good table"}});
  add(d, "Tournament", 110, 400, "2024-01-04", {{"finish_position", 9}, {"bounties", 100}, {"game", "PLO"}});
  add(d, "Tournament", 215, 400, "2024-01-05", {{"field_size", 40}, {"finish_position", 10}});
  add(d, "Tournament", 55, 0, "2024-01-06", {{"game", "PLO"}});
  add(d, "Tournament", 22, 0, "2024-01-07", {{"entries", 2}});
  add(d, "Cash", 200, 450, "2024-02-01",
      {{"small_blind", 1}, {"big_blind", 2}, {"game", "NLH"}, {"hours", 4}, {"tags", "tilt, good table"}});
  add(d, "Cash", 200, 100, "2024-02-02",
      {{"small_blind", 1}, {"big_blind", 2}, {"game", "NLH"}, {"hours", 2}, {"tags", "tilt"}});
  add(d, "Cash", 1000, 1500, "2024-02-03", {{"small_blind", 2}, {"big_blind", 5}, {"game", "PLO"}, {"hours", 5}});
  add(d, "Cash", 300, 200, "2024-02-04", {{"big_blind", 2}, {"game", "NLH"}, {"hours", 1}});
  add(d, "Cash", 500, 800, "2024-02-05", {{"small_blind", 5}, {"big_blind", 10}, {"straddle", 20}, {"hours", 3}});
  add(d, "Cash", 100, 150, "2024-02-06", {{"tags", "good table"}});
}

}  // namespace

TEST(TournamentInsights, FiguresByHand) {
  LocalDevice d;
  fill(d);
  Json t = insights(d, Json{{"type", "Tournament"}})["tournaments"];
  EXPECT_EQ(t["count"], 7);
  EXPECT_EQ(t["itm"], 3);
  // Σ buy-in 460, Σ profit −5 −20 +167 +290 +185 −55 −22 = 540: 117.4 %.
  EXPECT_EQ(t["roi"], 117.4);
  EXPECT_EQ(t["final_tables"], 2) << "places 1 and 9; 10 is not";
  EXPECT_EQ(t["wins"], 1);
  // Places with a field: 60/100, 1/50, 10/40 → (60 + 2 + 25) / 3 = 29.0; place 9 has no field.
  EXPECT_EQ(t["placed"], 3);
  EXPECT_EQ(t["avg_finish_percentile"], 29.0);
  EXPECT_EQ(t["avg_bullets"], 1.29) << "9 bullets over 7 tournaments, one where none are written";
  EXPECT_EQ(t["bounty_share"], 15.0) << "150 of 1,000 cashed";
  // Two cash-outs of 400: the earlier is the biggest score.
  EXPECT_EQ(t["biggest_score"], (Json{{"id", 4}, {"date", "2024-01-04"}, {"cash_out", 400.0}, {"profit", 290.0},
                                      {"finish_position", 9}, {"field_size", nullptr}}));
  // r = −100, −100, 506.06, 263.64, 86.05, −100, −100; s = 239.212;
  // 1.96 · 239.212 / √7 = 177.21 → [−59.8, 294.6]; (1.96 · 239.212 / 117.391)² = 15.95 → 16.
  EXPECT_EQ(t["roi_ci95"], Json::array({-59.8, 294.6}));
  EXPECT_EQ(t["tournaments_to_exclude_zero"], 16);
  EXPECT_EQ(t["by_buy_in"], Json::parse(R"([
      {"key":"micro","count":2,"itm":0,"buy_ins":25.0,"profit":-25.0,"roi":-100.0},
      {"key":"low","count":2,"itm":1,"buy_ins":55.0,"profit":145.0,"roi":263.6},
      {"key":"mid","count":2,"itm":1,"buy_ins":165.0,"profit":235.0,"roi":142.4},
      {"key":"high","count":1,"itm":1,"buy_ins":215.0,"profit":185.0,"roi":86.0}])"));
  EXPECT_EQ(t["by_game"], Json::parse(R"([
      {"key":"PLO","count":2,"itm":1,"buy_ins":165.0,"profit":235.0,"roi":142.4},
      {"key":"NLH","count":2,"itm":1,"buy_ins":53.0,"profit":147.0,"roi":277.4}])"));
  EXPECT_EQ(insights(d)["tournaments"], t) << "cash records change no tournament figure";
}

TEST(TournamentInsights, ANegativeRoiAlsoLeavesZeroBehindAndNoneWithoutAnEdge) {
  LocalDevice losing;
  add(losing, "Tournament", 10, 0, "2024-01-01");
  add(losing, "Tournament", 10, 5, "2024-01-02");
  // ROI −15/20 = −75 %; r = −100, −50, s = 35.355; (1.96 · 35.355 / 75)² = 0.854 → 1.
  EXPECT_EQ(insights(losing)["tournaments"]["tournaments_to_exclude_zero"], 1);
  LocalDevice even;
  add(even, "Tournament", 10, 0, "2024-01-01");
  add(even, "Tournament", 10, 20, "2024-01-02");
  EXPECT_EQ(insights(even)["tournaments"]["roi"], 0.0);
  EXPECT_EQ(insights(even)["tournaments"]["tournaments_to_exclude_zero"], nullptr) << "no edge: never";
}

TEST(TournamentInsights, ResultsByGameAndStakeAndByTag) {
  LocalDevice d;
  fill(d);
  Json i = insights(d);
  // bb/100 at 25 hands an hour: 1/2 NLH (125 − 50) bb over 6 h = 1.5 hundred hands → 50.0.
  EXPECT_EQ(i["by_game_stake"], Json::parse(R"([
      {"key":"2/5 PLO","sessions":1,"profit":500.0,"hours":5.0,"hourly":100.0,"wins":1,"bb100":80.0},
      {"key":"5/10/20","sessions":1,"profit":300.0,"hours":3.0,"hourly":100.0,"wins":1,"bb100":40.0},
      {"key":"1/2 NLH","sessions":2,"profit":150.0,"hours":6.0,"hourly":25.0,"wins":1,"bb100":50.0},
      {"key":"2 NLH","sessions":1,"profit":-100.0,"hours":1.0,"hourly":-100.0,"wins":0,"bb100":-200.0}])"));
  // A record counts under each of its tags; records without tags under none.
  EXPECT_EQ(i["by_tag"], Json::parse(R"([
      {"key":"good table","sessions":3,"profit":467.0,"hours":4.0,"hourly":62.5,"wins":3},
      {"key":"deep run","sessions":1,"profit":167.0,"hours":0.0,"hourly":null,"wins":1},
      {"key":"tilt","sessions":2,"profit":150.0,"hours":6.0,"hourly":25.0,"wins":1}])"));

  // The filter by tag narrows every figure.
  Json tagged = insights(d, Json{{"tag", "good table"}});
  EXPECT_EQ(tagged["tournaments"]["count"], 1);
  EXPECT_EQ(tagged["tournaments"]["wins"], 1);
  EXPECT_EQ(tagged["by_game_stake"].size(), 1u);
  // good table 467, then tilt with the one tagged session that carries both (+250), then deep run 167.
  EXPECT_EQ(tagged["by_tag"][1]["key"], "tilt");
  EXPECT_EQ(tagged["by_tag"][1]["sessions"], 1);
  EXPECT_EQ(tagged["by_tag"][1]["profit"], 250.0);
}
