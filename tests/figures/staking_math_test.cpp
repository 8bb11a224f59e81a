// The money of deals worked out by hand: pieces sold of a session, a backing
// deal's statement with makeup, settlements and payments, a swap whose other
// part arrives later, and the refusals. Amounts are in one currency, as the
// caller hands them in; rounding is to the minor units given (2 unless said).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/errors.hpp"
#include "figures/staking_math.hpp"

using namespace varnio;

namespace {

// An amount shown: equal to the hand arithmetic's, and a zero never "-0".
void expect_amount(double got, double want) {
  EXPECT_DOUBLE_EQ(got, want);
  if (want == 0) EXPECT_FALSE(std::signbit(got)) << "shown as -0";
}

// ---- Sale --------------------------------------------------------------------

struct SaleCase {
  const char* name;
  double buy_in, cash;
  std::vector<SoldPiece> pieces;
  int minor_units;
  std::vector<PieceMoney> expected_pieces;  // pays, receives, backer's result
  double own_result, whole_result;
};

// own = (1 - Σs)·W - B·(1 - Σ s·m); each backer pays s·B·m, receives s·W.
const SaleCase SALE_CASES[] = {
    // Σs = 0.4, Σ s·m = 0.48: own = 0.6·5000 - 1000·0.52 = 3000 - 520 = 2480.
    // The piece: pays 0.4·1000·1.2 = 480, receives 0.4·5000 = 2000, result 1520.
    // 2480 + 1520 = 4000 = R.
    {"the worked example", 1000, 5000, {{40, 1.2}}, 2, {{480, 2000, 1520}}, 2480, 4000},
    // W 0: own = 0 - 1000·0.52 = -520; the backer pays 480 for nothing: -480;
    // -520 - 480 = -1000 = R.
    {"the worked example, no cash", 1000, 0, {{40, 1.2}}, 2, {{480, 0, -480}}, -520, -1000},
    // B 200, W 1000; Σs = 0.25 + 0.10 + 0.15 = 0.5;
    // Σ s·m = 0.275 + 0.10 + 0.195 = 0.57: own = 0.5·1000 - 200·0.43 = 500 - 86 = 414.
    // Pieces: 0.25·200·1.1 = 55 | 250 | 195; 0.10·200·1 = 20 | 100 | 80;
    // 0.15·200·1.3 = 39 | 150 | 111. 414 + 195 + 80 + 111 = 800 = R.
    {"several pieces", 200, 1000, {{25, 1.1}, {10, 1.0}, {15, 1.3}}, 2,
     {{55, 250, 195}, {20, 100, 80}, {39, 150, 111}}, 414, 800},
    // Σs = 100 %: the player keeps no cash, only the markup over the buy-in:
    // Σ s·m = 0.6 + 0.6 = 1.2: own = 0·900 - 300·(1 - 1.2) = +60.
    // Pieces: 0.6·300 = 180 | 540 | 360; 0.4·300·1.5 = 180 | 360 | 180.
    // 60 + 360 + 180 = 600 = R.
    {"the whole action sold", 300, 900, {{60, 1.0}, {40, 1.5}}, 2, {{180, 540, 360}, {180, 360, 180}}, 60, 600},
    // Pieces typed to 100 %: 20.1 + 45.45 + 34.45, whose doubles add up to
    // 100.00000000000001 (within the slack, so not refused): own = 0·400 -
    // 100·(1 - 1) = 0. Pieces at m 1: 20.1 | 80.4 | 60.3; 45.45 | 181.8 |
    // 136.35; 34.45 | 137.8 | 103.35. 60.3 + 136.35 + 103.35 = 300 = R.
    {"pieces typed to 100 %", 100, 400, {{20.1, 1}, {45.45, 1}, {34.45, 1}}, 2,
     {{20.1, 80.4, 60.3}, {45.45, 181.8, 136.35}, {34.45, 137.8, 103.35}}, 0, 300},
    // Yen, no minor units: B 333, W 0, 10 % at 1.15: pays 0.1·333·1.15 = 38.295 -> 38;
    // own = -333·(1 - 0.115) = -294.705 -> -295.
    {"yen, rounded to whole units", 333, 0, {{10, 1.15}}, 0, {{38, 0, -38}}, -295, -333},
    // No piece: the whole result is the player's.
    {"nothing sold", 100, 250, {}, 2, {}, 150, 150},
};

TEST(StakingSale, PiecesSplitTheSessionAsWorkedByHand) {
  for (const SaleCase& c : SALE_CASES) {
    SCOPED_TRACE(c.name);
    const SaleSplit split = split_sale(c.buy_in, c.cash, c.pieces, c.minor_units);
    ASSERT_EQ(split.pieces.size(), c.expected_pieces.size());
    for (size_t i = 0; i < split.pieces.size(); ++i) {
      SCOPED_TRACE("piece " + std::to_string(i));
      expect_amount(split.pieces[i].backer_pays, c.expected_pieces[i].backer_pays);
      expect_amount(split.pieces[i].backer_receives, c.expected_pieces[i].backer_receives);
      expect_amount(split.pieces[i].backer_result, c.expected_pieces[i].backer_result);
    }
    expect_amount(split.own_result, c.own_result);
    expect_amount(split.whole_result, c.whole_result);
  }
}

// ---- Backing -----------------------------------------------------------------

using K = BackingLineKind;

// What a line shows: covered (a session's p·R, a payment's amount), and for a
// settlement shared | cut | backer's share | written off; then where the deal
// stands after it.
struct LineShown {
  K kind;
  const char* date;
  double covered_or_paid;
  double shared, cut, backer_share, written_off;
  double makeup, to_share, player_owes;
};

struct BackingCase {
  const char* name;
  BackingTerms terms;
  std::vector<DealSession> sessions;
  std::vector<std::string> settlements;
  std::vector<DealPayment> payments;
  std::vector<LineShown> lines;
  std::vector<size_t> sessions_out;
  double covered_result, own_result, backer_result, makeup_now, cut_if_settled_now, owes_now;
};

const BackingCase BACKING_CASES[] = {
    // 50/50 with makeup, p = 100 %: -1000, -500, +4000, settled the day of the
    // third (a day's sessions come before its settlement).
    // Makeup after each: 1000, 1500, then the deal stands at +2500 (makeup 0).
    // Settlement: 2500 - 0 carried = 2500 > 0: cut 1250, backer 1250.
    // The account (no payments): -1000, -1500 (the backer owes the player the
    // losses he paid), +2500, less the cut: +1250.
    {"the worked example",
     {100, 50, true, {}},
     {{"2026-01-05", 1000, 0}, {"2026-01-12", 500, 0}, {"2026-01-20", 1000, 5000}},
     {"2026-01-20"},
     {},
     {{K::Session, "2026-01-05", -1000, 0, 0, 0, 0, 1000, 0, -1000},
      {K::Session, "2026-01-12", -500, 0, 0, 0, 0, 1500, 0, -1500},
      {K::Session, "2026-01-20", 4000, 0, 0, 0, 0, 0, 2500, 2500},
      {K::Settlement, "2026-01-20", 0, 2500, 1250, 1250, 0, 0, 0, 1250}},
     {},
     2500, 1250, 1250, 0, 0, 1250},
    // The same deal where the backer sent the money of each loss (payments to
    // the player, 1000 and 500): after the settlement the player owes him
    // 1500 + 2500 - 1250 = 2750, the backer's return of the covered money.
    {"the worked example, the losses funded",
     {100, 50, true, {}},
     {{"2026-01-05", 1000, 0}, {"2026-01-12", 500, 0}, {"2026-01-20", 1000, 5000}},
     {"2026-01-20"},
     {{"2026-01-05", 1000, true}, {"2026-01-12", 500, true}},
     {{K::Session, "2026-01-05", -1000, 0, 0, 0, 0, 1000, 0, -1000},
      {K::Payment, "2026-01-05", 1000, 0, 0, 0, 0, 1000, 0, 0},
      {K::Session, "2026-01-12", -500, 0, 0, 0, 0, 1500, 0, -500},
      {K::Payment, "2026-01-12", 500, 0, 0, 0, 0, 1500, 0, 0},
      {K::Session, "2026-01-20", 4000, 0, 0, 0, 0, 0, 2500, 4000},
      {K::Settlement, "2026-01-20", 0, 2500, 1250, 1250, 0, 0, 0, 2750}},
     {},
     2500, 1250, 1250, 0, 0, 2750},
    // ... and then the player pays the 2750 back: nothing owed either way.
    {"the worked example, paid back",
     {100, 50, true, {}},
     {{"2026-01-05", 1000, 0}, {"2026-01-12", 500, 0}, {"2026-01-20", 1000, 5000}},
     {"2026-01-20"},
     {{"2026-01-21", 2750, false}, {"2026-01-05", 1000, true}, {"2026-01-12", 500, true}},
     {{K::Session, "2026-01-05", -1000, 0, 0, 0, 0, 1000, 0, -1000},
      {K::Payment, "2026-01-05", 1000, 0, 0, 0, 0, 1000, 0, 0},
      {K::Session, "2026-01-12", -500, 0, 0, 0, 0, 1500, 0, -500},
      {K::Payment, "2026-01-12", 500, 0, 0, 0, 0, 1500, 0, 0},
      {K::Session, "2026-01-20", 4000, 0, 0, 0, 0, 0, 2500, 4000},
      {K::Settlement, "2026-01-20", 0, 2500, 1250, 1250, 0, 0, 0, 2750},
      {K::Payment, "2026-01-21", -2750, 0, 0, 0, 0, 0, 0, 0}},
     {},
     2500, 1250, 1250, 0, 0, 0},
    // Without makeup, c = 50 %: -600, +200, settled: 200 - 600 = -400, written
    // off, makeup 0. Then +1000, settled: 1000 - 0 = 1000: cut 500, backer 500.
    // (With makeup the second would share 1000 - 400 = 600.) Own: 500;
    // backer: Σ covered 600 - 500 = 100. Account: -600, -400, -400, +600, +100.
    {"a loss written off without makeup",
     {100, 50, false, {}},
     {{"2026-02-03", 600, 0}, {"2026-02-10", 100, 300}, {"2026-02-20", 0, 1000}},
     {"2026-02-15", "2026-02-28"},
     {},
     {{K::Session, "2026-02-03", -600, 0, 0, 0, 0, 600, 0, -600},
      {K::Session, "2026-02-10", 200, 0, 0, 0, 0, 400, 0, -400},
      {K::Settlement, "2026-02-15", 0, 0, 0, 0, 400, 0, 0, -400},
      {K::Session, "2026-02-20", 1000, 0, 0, 0, 0, 0, 1000, 600},
      {K::Settlement, "2026-02-28", 0, 1000, 500, 500, 0, 0, 0, 100}},
     {},
     600, 500, 100, 0, 0, 100},
    // The same sessions with makeup: the -400 is carried, the second
    // settlement shares 1000 - 400 = 600: cut 300, backer 300.
    // Account: ... +600 - 300 = +300.
    {"the same loss carried as makeup",
     {100, 50, true, {}},
     {{"2026-02-03", 600, 0}, {"2026-02-10", 100, 300}, {"2026-02-20", 0, 1000}},
     {"2026-02-15", "2026-02-28"},
     {},
     {{K::Session, "2026-02-03", -600, 0, 0, 0, 0, 600, 0, -600},
      {K::Session, "2026-02-10", 200, 0, 0, 0, 0, 400, 0, -400},
      {K::Settlement, "2026-02-15", 0, 0, 0, 0, 0, 400, 0, -400},
      {K::Session, "2026-02-20", 1000, 0, 0, 0, 0, 0, 600, 600},
      {K::Settlement, "2026-02-28", 0, 600, 300, 300, 0, 0, 0, 300}},
     {},
     600, 300, 300, 0, 0, 300},
    // p = 50 %, c = 50 %: R +1000 and -300; the deal's part p·R: +500, -150;
    // the player's own part: +500, -150. Settled: 350 > 0: cut 175, backer 175.
    // Own result 500 - 150 + 175 = 525; backer 350 - 175 = 175; 525 + 175 = 700 = ΣR.
    {"the backer funds half of each session",
     {50, 50, true, {}},
     {{"2026-03-01", 200, 1200}, {"2026-03-02", 300, 0}},
     {"2026-03-03"},
     {},
     {{K::Session, "2026-03-01", 500, 0, 0, 0, 0, 0, 500, 500},
      {K::Session, "2026-03-02", -150, 0, 0, 0, 0, 0, 350, 350},
      {K::Settlement, "2026-03-03", 0, 350, 175, 175, 0, 0, 0, 175}},
     {},
     350, 525, 175, 0, 0, 175},
    // c = 40 %, makeup over two settlements: -1000, settled: makeup 1000
    // carried. +300: makeup 700. Settled: 300 - 1000 = -700: 700 carried.
    // +2000: 2000 - 700 = 1300 to share. Settled: cut 520, backer 780.
    // Account: -1000, -1000, -700, -700, +1300, +780.
    {"makeup carried over two settlements",
     {100, 40, true, {}},
     {{"2026-04-02", 1000, 0}, {"2026-04-15", 200, 500}, {"2026-05-05", 500, 2500}},
     {"2026-04-10", "2026-04-30", "2026-05-31"},
     {},
     {{K::Session, "2026-04-02", -1000, 0, 0, 0, 0, 1000, 0, -1000},
      {K::Settlement, "2026-04-10", 0, 0, 0, 0, 0, 1000, 0, -1000},
      {K::Session, "2026-04-15", 300, 0, 0, 0, 0, 700, 0, -700},
      {K::Settlement, "2026-04-30", 0, 0, 0, 0, 0, 700, 0, -700},
      {K::Session, "2026-05-05", 2000, 0, 0, 0, 0, 0, 1300, 1300},
      {K::Settlement, "2026-05-31", 0, 1300, 520, 780, 0, 0, 0, 780}},
     {},
     1300, 520, 780, 0, 0, 780},
    // Ended on 2026-06-15: of 06-20 (+5000, index 0) and 05-31 (+50, index 3,
    // before its start) none is in it; 06-02 +400 and 06-14 -100 are.
    // Settled 06-30: 300: cut 150. Handed in out of date order.
    {"a deal ended mid-month",
     {100, 50, true, {"2026-06-01", "2026-06-15"}},
     {{"2026-06-20", 0, 5000}, {"2026-06-14", 100, 0}, {"2026-06-02", 100, 500}, {"2026-05-31", 0, 50}},
     {"2026-06-30"},
     {},
     {{K::Session, "2026-06-02", 400, 0, 0, 0, 0, 0, 400, 400},
      {K::Session, "2026-06-14", -100, 0, 0, 0, 0, 0, 300, 300},
      {K::Settlement, "2026-06-30", 0, 300, 150, 150, 0, 0, 0, 150}},
     {0, 3},
     300, 150, 150, 0, 0, 150},
    // Dates written with one-digit months and days compare as the days they
    // name: "2026-6-9" is before "2026-06-10" (as text it would sort after)
    // and in the deal ending 06-15; "2026-6-20" (index 1) is after it.
    // +100, -50, settled: 50 shared, cut 25.
    {"dates written with one digit",
     {100, 50, true, {"2026-06-01", "2026-06-15"}},
     {{"2026-06-10", 50, 0}, {"2026-6-20", 0, 1000}, {"2026-6-9", 0, 100}},
     {"2026-06-30"},
     {},
     {{K::Session, "2026-6-9", 100, 0, 0, 0, 0, 0, 100, 100},
      {K::Session, "2026-06-10", -50, 0, 0, 0, 0, 0, 50, 50},
      {K::Settlement, "2026-06-30", 0, 50, 25, 25, 0, 0, 0, 25}},
     {1},
     50, 25, 25, 0, 0, 25},
    // Sessions first in dollars and pounds, converted by the caller into the
    // deal's euros: -$500 at 0.90 = -450 (B 450, W 0); +£1000 at 1.20 = +1200
    // (B 600, W 1800). Not settled yet: 750 to share, a cut of 375 if settled now.
    {"sessions of two currencies, converted by the caller",
     {100, 50, true, {}},
     {{"2026-07-01", 450, 0}, {"2026-07-08", 600, 1800}},
     {},
     {},
     {{K::Session, "2026-07-01", -450, 0, 0, 0, 0, 450, 0, -450},
      {K::Session, "2026-07-08", 1200, 0, 0, 0, 0, 0, 750, 750}},
     {},
     750, 0, 750, 0, 375, 750},
    // Full precision inside: p 50 %, three sessions of R 1.01: each p·R =
    // 0.505, shown 0.51; the deal stands at 1.515, shown 1.52 (not 3 × 0.51 =
    // 1.53). Settled: cut 0.7575 -> 0.76, backer 0.76. Own: 3 × 0.505 +
    // 0.7575 = 2.2725 -> 2.27 (a tie, to even).
    {"full precision until the amounts are shown",
     {50, 50, true, {}},
     {{"2026-08-01", 0, 1.01}, {"2026-08-02", 0, 1.01}, {"2026-08-03", 0, 1.01}},
     {"2026-08-04"},
     {},
     {{K::Session, "2026-08-01", 0.51, 0, 0, 0, 0, 0, 0.51, 0.51},
      {K::Session, "2026-08-02", 0.51, 0, 0, 0, 0, 0, 1.01, 1.01},
      {K::Session, "2026-08-03", 0.51, 0, 0, 0, 0, 0, 1.52, 1.52},
      {K::Settlement, "2026-08-04", 0, 1.52, 0.76, 0.76, 0, 0, 0, 0.76}},
     {},
     1.52, 2.27, 0.76, 0, 0, 0.76},
};

TEST(StakingBacking, StatementsMatchTheHandArithmetic) {
  for (const BackingCase& c : BACKING_CASES) {
    SCOPED_TRACE(c.name);
    const BackingStatement s = backing_statement(c.terms, c.sessions, c.settlements, c.payments, 2);
    ASSERT_EQ(s.lines.size(), c.lines.size());
    for (size_t i = 0; i < s.lines.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i));
      const BackingLine& got = s.lines[i];
      const LineShown& want = c.lines[i];
      EXPECT_EQ(got.kind, want.kind);
      EXPECT_EQ(got.date, want.date);
      expect_amount(want.kind == K::Payment ? got.paid : got.covered, want.covered_or_paid);
      expect_amount(got.shared, want.shared);
      expect_amount(got.player_cut, want.cut);
      expect_amount(got.backer_share, want.backer_share);
      expect_amount(got.written_off, want.written_off);
      expect_amount(got.makeup, want.makeup);
      expect_amount(got.to_share, want.to_share);
      expect_amount(got.player_owes, want.player_owes);
    }
    EXPECT_EQ(s.sessions_out, c.sessions_out);
    expect_amount(s.covered_result, c.covered_result);
    expect_amount(s.own_result, c.own_result);
    expect_amount(s.backer_result, c.backer_result);
    expect_amount(s.makeup, c.makeup_now);
    expect_amount(s.cut_if_settled_now, c.cut_if_settled_now);
    expect_amount(s.player_owes, c.owes_now);
  }
}

// A line names what it stands for in the lists handed in, so the statement
// can show the session's own fields; the player's own part of each session
// is (1 - p)·R.
TEST(StakingBacking, LinesPointBackToTheirSessionsAndKeepTheOwnPart) {
  // p = 25 %: R = +800 -> covered 200, own 600; R = -400 -> covered -100, own -300.
  const DealSession sessions[] = {{"2026-09-09", 400, 0}, {"2026-09-01", 200, 1000}};
  const BackingStatement s = backing_statement({25, 50, true, {}}, sessions, {}, {}, 2);
  ASSERT_EQ(s.lines.size(), 2u);
  EXPECT_EQ(s.lines[0].index, 1u);
  expect_amount(s.lines[0].result, 800);
  expect_amount(s.lines[0].covered, 200);
  expect_amount(s.lines[0].own_part, 600);
  EXPECT_EQ(s.lines[1].index, 0u);
  expect_amount(s.lines[1].result, -400);
  expect_amount(s.lines[1].covered, -100);
  expect_amount(s.lines[1].own_part, -300);
  // Unsettled: own 600 - 300 = 300, and 100 to share (cut 50 if settled now).
  expect_amount(s.own_result, 300);
  expect_amount(s.to_share, 100);
  expect_amount(s.cut_if_settled_now, 50);
}

// A cash read as "-0" from a file is a negative zero: its result, covered
// part and own part are shown as 0, not "-0".
TEST(StakingBacking, ANegativeZeroIsShownAsZero) {
  const DealSession sessions[] = {{"2026-12-01", 0, -0.0}};
  const BackingStatement s = backing_statement({50, 50, true, {}}, sessions, {}, {}, 2);
  ASSERT_EQ(s.lines.size(), 1u);
  expect_amount(s.lines[0].result, 0);
  expect_amount(s.lines[0].covered, 0);
  expect_amount(s.lines[0].own_part, 0);
  expect_amount(s.covered_result, 0);
}

// ---- Swap --------------------------------------------------------------------

// 10 % swap. Session 1: B 100, W 500, the other's cash not yet known.
// Session 2: B 200, W 0, the other cashed 1000.
//   1: the player owes 0.1·500 = 50; the other's part unknown; own unknown.
//   2: the player owes 0; the other owes 100; own = -200 - 0 + 100 = -100.
// Totals: the player owes 50, the other 100 known, one unknown: no net.
// Once the other's 300 is entered for session 1: they owe 30, own =
// 400 - 50 + 30 = 380; net to the player 130 - 50 = +80.
TEST(StakingSwap, TheOthersPartIsUnknownUntilEntered) {
  std::vector<SwapSession> sessions = {{{"2026-10-01", 100, 500}, std::nullopt}, {{"2026-10-03", 200, 0}, 1000.0}};
  const SwapTerms terms{10, {}};

  const SwapStatement before = swap_statement(terms, sessions, 2);
  ASSERT_EQ(before.lines.size(), 2u);
  expect_amount(before.lines[0].player_owes, 50);
  EXPECT_FALSE(before.lines[0].other_owes.has_value());
  EXPECT_FALSE(before.lines[0].own_result.has_value());
  expect_amount(before.lines[1].player_owes, 0);
  ASSERT_TRUE(before.lines[1].other_owes.has_value());
  expect_amount(*before.lines[1].other_owes, 100);
  ASSERT_TRUE(before.lines[1].own_result.has_value());
  expect_amount(*before.lines[1].own_result, -100);
  expect_amount(before.player_owes, 50);
  expect_amount(before.other_owes_known, 100);
  EXPECT_EQ(before.other_unknown, 1u);
  EXPECT_FALSE(before.net_to_player.has_value());

  sessions[0].other_cash = 300;
  const SwapStatement after = swap_statement(terms, sessions, 2);
  ASSERT_TRUE(after.lines[0].other_owes.has_value());
  expect_amount(*after.lines[0].other_owes, 30);
  ASSERT_TRUE(after.lines[0].own_result.has_value());
  expect_amount(*after.lines[0].own_result, 380);
  expect_amount(after.other_owes_known, 130);
  EXPECT_EQ(after.other_unknown, 0u);
  ASSERT_TRUE(after.net_to_player.has_value());
  expect_amount(*after.net_to_player, 80);
}

// An other's cash of 0 is known (they busted): it counts as 0 owed, unlike
// an unknown one. A session after the deal's end is not in it.
TEST(StakingSwap, AKnownZeroIsNotUnknownAndTheDatesBoundTheDeal) {
  // 20 %: 11-02 W 1000 -> player owes 200, other 0 -> net -200;
  // 11-20 is after the end (index 1) and left out.
  const std::vector<SwapSession> sessions = {{{"2026-11-02", 100, 1000}, 0.0}, {{"2026-11-20", 100, 9000}, 500.0}};
  const SwapStatement s = swap_statement({20, {std::nullopt, "2026-11-15"}}, sessions, 2);
  ASSERT_EQ(s.lines.size(), 1u);
  EXPECT_EQ(s.sessions_out, std::vector<size_t>{1});
  expect_amount(s.player_owes, 200);
  EXPECT_EQ(s.other_unknown, 0u);
  ASSERT_TRUE(s.net_to_player.has_value());
  expect_amount(*s.net_to_player, -200);
  // own = 900 - 200 + 0 = 700.
  expect_amount(s.lines[0].own_result.value(), 700);
}

// ---- Refusals ----------------------------------------------------------------

struct Refusal {
  const char* name;
  void (*call)();
  const char* field;
  const char* code;
  const char* message;
};

const Refusal REFUSALS[] = {
    {"pieces over 100 %", [] { split_sale(100, 0, std::vector<SoldPiece>{{60, 1}, {50, 1}}, 2); }, "pieces",
     "pieces_over_100", "The pieces of one session add up to more than 100 %."},
    {"a markup below 1", [] { split_sale(100, 0, std::vector<SoldPiece>{{10, 0.9}}, 2); }, "markup", "piece_markup",
     "A piece's markup must be at least 1."},
    {"a piece of 0 %", [] { split_sale(100, 0, std::vector<SoldPiece>{{0, 1}}, 2); }, "percent", "piece_percent",
     "A piece's percent must be above 0."},
    {"a negative piece", [] { split_sale(100, 0, std::vector<SoldPiece>{{50, 1}, {-5, 1}}, 2); }, "percent",
     "piece_percent", "A piece's percent must be above 0."},
    {"a piece that is not a number", [] { split_sale(100, 0, std::vector<SoldPiece>{{std::nan(""), 1}}, 2); },
     "percent", "piece_percent", "A piece's percent must be above 0."},
    {"a backer's share of 0", [] { backing_statement({0, 50, true, {}}, {}, {}, {}, 2); }, "share_percent",
     "backing_share", "The backer's share must be above 0 and at most 100 %."},
    {"a backer's share over 100", [] { backing_statement({101, 50, true, {}}, {}, {}, {}, 2); }, "share_percent",
     "backing_share", "The backer's share must be above 0 and at most 100 %."},
    {"a negative cut", [] { backing_statement({100, -1, true, {}}, {}, {}, {}, 2); }, "cut_percent", "backing_cut",
     "The player's cut must be 0 to 100 %."},
    {"a payment of 0",
     [] { backing_statement({100, 50, true, {}}, {}, {}, std::vector<DealPayment>{{"2026-01-01", 0, true}}, 2); },
     "amount", "payment_amount", "A payment must be above 0."},
    {"a swap of 0 %", [] { swap_statement({0, {}}, {}, 2); }, "percent", "swap_percent",
     "The swapped percent must be above 0 and at most 100 %."},
    {"minor units beyond 6", [] { split_sale(100, 0, {}, 7); }, "minor_units", "minor_units",
     "Minor units must be 0 to 6."},
};

TEST(StakingMath, InvalidInputsAreRefusedWithTheirRule) {
  for (const Refusal& r : REFUSALS) {
    SCOPED_TRACE(r.name);
    try {
      r.call();
      ADD_FAILURE() << "accepted";
    } catch (const ValidationError& e) {
      EXPECT_EQ(e.field(), r.field);
      EXPECT_EQ(e.code(), r.code);
      EXPECT_EQ(std::string(e.what()), r.message);
    }
  }
}

}  // namespace
