/*
 * Works out who gets what when a player sells pieces of a session, plays on a backer's money or
 * swaps percentages. Each of the three calculations first checks its terms and amounts by throwing
 * through one shared helper, then runs its sums in full-precision doubles and rounds only copies
 * of them for the result. The backing and swap statements also drop sessions outside the deal's
 * dates and sort the rest by a date key before walking them, since a backing deal's settlements
 * depend on what came before. Nothing is kept between calls.
 */
#include "figures/staking_math.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "base/errors.hpp"
#include "base/values.hpp"

namespace varnio {

namespace {

// Sums of typed percents carry binary fractions: 20.1 + 45.45 + 34.45 is
// 100.00000000000001 as doubles.
constexpr double PERCENT_SLACK = 1e-9;

double fraction(double percent) { return percent / 100; }

// An amount as handed back: rounded to the minor units, and a zero never
// shown as "-0".
double shown(double amount, int minor_units) { return round_to(amount, minor_units) + 0.0; }

void refuse_unless(bool holds, const std::string& message, const std::string& field, const std::string& code) {
  if (!holds) throw ValidationError(message, field, code);
}

// 0 < p <= 100, or 0 <= p <= 100 when `zero_included`; false for NaN.
bool percent_within(double percent, bool zero_included) {
  return (zero_included ? percent >= 0 : percent > 0) && percent <= 100;
}

// A date's place in time. A stored date may be written with one-digit months
// and days ("2026-6-5", "2026-06- 5"), whose text sorts wrongly against a
// zero-padded one, so a date of that form is compared by its numbers; any
// other text comes after every such date, by its text.
using DateKey = std::tuple<bool, int, int, int, std::string>;
// The leading bool puts date-form keys (false) before all other text (true). "2026-6-5" and
// "2026-06-05" both give {false, 2026, 6, 5, ""} and so compare equal; %d also skips the blank in
// "2026-06- 5".
DateKey date_key(const std::string& date) {
  int year = 0, month = 0, day = 0;
  if (is_date_form(date) && std::sscanf(date.c_str(), "%d-%d-%d", &year, &month, &day) == 3)
    return {false, year, month, day, {}};
  return {true, 0, 0, 0, date};
}

// Leaves every amount at its default of 0. The statement's walk relies on that, as it rounds all
// amounts of a line whatever its kind.
BackingLine line_of(BackingLineKind kind, const std::string& date, size_t index) {
  BackingLine line;
  line.kind = kind;
  line.date = date;
  line.index = index;
  return line;
}

}  // namespace

// A missing bound doesn't limit. Text that isn't in date form has a key after every real date, so
// an end date in date form shuts it out, while a start date alone lets it in.
bool DealDates::holds(const std::string& date) const {
  const DateKey key = date_key(date);
  return (!start || key >= date_key(*start)) && (!end || key <= date_key(*end));
}

void check_minor_units(int minor_units) {
  refuse_unless(minor_units >= 0 && minor_units <= 6, "Minor units must be 0 to 6.", "minor_units", "minor_units");
}

// ---- Sale ------------------------------------------------------------------

void check_pieces(std::span<const SoldPiece> pieces) {
  double total = 0;
  for (const SoldPiece& piece : pieces) {
    // A NaN fails the comparison and an infinity fails isfinite, so neither reaches the total.
    refuse_unless(piece.percent > 0 && std::isfinite(piece.percent), "A piece's percent must be above 0.", "percent",
                  "piece_percent");
    refuse_unless(piece.markup >= 1 && std::isfinite(piece.markup), "A piece's markup must be at least 1.", "markup",
                  "piece_markup");
    total += piece.percent;
  }
  refuse_unless(total <= 100 + PERCENT_SLACK, "The pieces of one session add up to more than 100 %.", "pieces",
                "pieces_over_100");
}

SaleSplit split_sale(double buy_in, double cash, std::span<const SoldPiece> pieces, int minor_units) {
  check_minor_units(minor_units);
  check_pieces(pieces);
  SaleSplit split;
  double sold = 0, sold_at_markup = 0;  // Σs and Σ s·m, as fractions
  for (const SoldPiece& piece : pieces) {
    const double s = fraction(piece.percent);
    sold += s;
    sold_at_markup += s * piece.markup;
    const double pays = s * buy_in * piece.markup, receives = s * cash;
    split.pieces.push_back({shown(pays, minor_units), shown(receives, minor_units),
                            shown(receives - pays, minor_units)});
  }
  // Computed from the unrounded sums, not from the pieces' rounded amounts. With buy-in 100, cash
  // 300 and one piece of 50 % at markup 1.2, the buyer pays 60 and receives 150, a result of 90;
  // the player keeps 0.5 * 300 - 100 * (1 - 0.6) = 110, and 110 + 90 is the whole result of 200.
  split.own_result = shown((1 - sold) * cash - buy_in * (1 - sold_at_markup), minor_units);
  split.whole_result = shown(cash - buy_in, minor_units);
  return split;
}

// ---- Backing ---------------------------------------------------------------

void check_backing_terms(const BackingTerms& terms) {
  refuse_unless(percent_within(terms.share_percent, false), "The backer's share must be above 0 and at most 100 %.",
                "share_percent", "backing_share");
  refuse_unless(percent_within(terms.cut_percent, true), "The player's cut must be 0 to 100 %.", "cut_percent",
                "backing_cut");
}

BackingStatement backing_statement(const BackingTerms& terms, std::span<const DealSession> sessions,
                                   std::span<const std::string> settlements, std::span<const DealPayment> payments,
                                   int minor_units) {
  check_minor_units(minor_units);
  check_backing_terms(terms);
  for (const DealPayment& payment : payments)
    refuse_unless(payment.amount > 0 && std::isfinite(payment.amount), "A payment must be above 0.", "amount",
                  "payment_amount");
  const double p = fraction(terms.share_percent), c = fraction(terms.cut_percent);

  BackingStatement statement;
  // Each line with its date's key, sorted by it; the stable sort keeps a
  // day's lines in the order they are gathered: sessions, then settlements,
  // then payments.
  std::vector<std::pair<DateKey, BackingLine>> dated;
  // The index is the position in the caller's own list, so after sorting a line still finds its
  // session or payment.
  const auto gather = [&](BackingLineKind kind, const std::string& date, size_t index) {
    dated.emplace_back(date_key(date), line_of(kind, date, index));
  };
  for (size_t i = 0; i < sessions.size(); ++i) {
    if (terms.dates.holds(sessions[i].date))
      gather(BackingLineKind::Session, sessions[i].date, i);
    else
      statement.sessions_out.push_back(i);
  }
  for (size_t i = 0; i < settlements.size(); ++i) gather(BackingLineKind::Settlement, settlements[i], i);
  for (size_t i = 0; i < payments.size(); ++i) gather(BackingLineKind::Payment, payments[i].date, i);
  // Compares the date keys alone, so lines of one day count as equal and keep the order they were
  // gathered in. A session played on the day of a settlement is therefore settled by it.
  std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<BackingLine> lines;
  lines.reserve(dated.size());
  for (auto& [key, line] : dated) lines.push_back(std::move(line));

  // Full precision: the covered result since the last settlement, the
  // makeup carried from it, the account, and the totals.
  double since = 0, carried = 0, owes = 0, covered_total = 0, own_total = 0, cuts = 0;
  for (BackingLine& line : lines) {
    // Holds this line's unrounded amounts. The running figures are fed from it, while the rounded
    // values go to the line itself, so rounding never builds up from line to line.
    BackingLine exact = line;
    switch (line.kind) {
      case BackingLineKind::Session: {
        const DealSession& session = sessions[line.index];
        exact.result = session.cash - session.buy_in;
        exact.covered = p * exact.result;
        exact.own_part = exact.result - exact.covered;
        since += exact.covered;
        owes += exact.covered;
        covered_total += exact.covered;
        own_total += exact.own_part;
        break;
      }
      case BackingLineKind::Settlement: {
        // With share 100 %, cut 50 % and makeup, a session of -200 and a settlement give standing
        // -200 and carry 200. A later session of +500 and a second settlement give standing 500 -
        // 200 = 300, of which the player's cut is 150.
        const double standing = since - carried;
        if (standing > 0) {
          exact.shared = standing;
          exact.player_cut = c * standing;
          exact.backer_share = standing - exact.player_cut;
          carried = 0;
        } else if (terms.makeup) {
          // Also reached after a win too small to clear the makeup: carried 200 and since 50 leave
          // 150. Carried can't go below 0 here, because standing is at most 0.
          carried -= since;
        } else {
          // Without makeup nothing is ever carried, so this is the loss since the last settlement:
          // since -80 writes off 80.
          exact.written_off = carried - since;
          carried = 0;
        }
        // Must follow the branches above, which all read the old value.
        since = 0;
        // The covered results entered the account session by session, so a settlement takes off
        // only the cut and doesn't clear the balance. When nothing is shared the cut is 0 and
        // these three sums stay as they are; a written-off loss stays in the account too.
        owes -= exact.player_cut;
        own_total += exact.player_cut;
        cuts += exact.player_cut;
        break;
      }
      case BackingLineKind::Payment: {
        const DealPayment& payment = payments[line.index];
        // Money the backer hands over raises what the player owes, and money paid back lowers it.
        // Payments don't touch the makeup or the profit to share.
        exact.paid = payment.to_player ? payment.amount : -payment.amount;
        owes += exact.paid;
        break;
      }
    }
    line.result = shown(exact.result, minor_units);
    line.covered = shown(exact.covered, minor_units);
    line.own_part = shown(exact.own_part, minor_units);
    line.shared = shown(exact.shared, minor_units);
    line.player_cut = shown(exact.player_cut, minor_units);
    line.backer_share = shown(exact.backer_share, minor_units);
    line.written_off = shown(exact.written_off, minor_units);
    line.paid = shown(exact.paid, minor_units);
    // Makeup and the amount to share are the two sides of one difference, so at most one of them
    // is above 0 after any line.
    line.makeup = shown(std::max(0.0, carried - since), minor_units);
    line.to_share = shown(std::max(0.0, since - carried), minor_units);
    line.player_owes = shown(owes, minor_units);
  }
  statement.lines = std::move(lines);
  statement.covered_result = shown(covered_total, minor_units);
  statement.own_result = shown(own_total, minor_units);
  statement.backer_result = shown(covered_total - cuts, minor_units);
  statement.makeup = shown(std::max(0.0, carried - since), minor_units);
  statement.to_share = shown(std::max(0.0, since - carried), minor_units);
  statement.cut_if_settled_now = shown(c * std::max(0.0, since - carried), minor_units);
  statement.player_owes = shown(owes, minor_units);
  return statement;
}

// ---- Swap ------------------------------------------------------------------

void check_swap_terms(const SwapTerms& terms) {
  refuse_unless(percent_within(terms.percent, false), "The swapped percent must be above 0 and at most 100 %.",
                "percent", "swap_percent");
}

SwapStatement swap_statement(const SwapTerms& terms, std::span<const SwapSession> sessions, int minor_units) {
  check_minor_units(minor_units);
  check_swap_terms(terms);
  const double x = fraction(terms.percent);
  SwapStatement statement;
  std::vector<std::pair<DateKey, size_t>> order;  // the sessions in the deal, by date
  for (size_t i = 0; i < sessions.size(); ++i) {
    if (terms.dates.holds(sessions[i].session.date))
      order.emplace_back(date_key(sessions[i].session.date), i);
    else
      statement.sessions_out.push_back(i);
  }
  // Sessions of the same day stay in the order handed in.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  double player_owes = 0, other_owes = 0;
  for (const auto& [key, i] : order) {
    const SwapSession& swap = sessions[i];
    const double owes = x * swap.session.cash;
    player_owes += owes;
    SwapLine line;
    line.date = swap.session.date;
    line.index = i;
    line.player_owes = shown(owes, minor_units);
    // At 10 %, with buy-in 100, cash 1000 and the other's cash 400, the player owes 100, is owed
    // 40 and ends with 1000 - 100 - 100 + 40 = 840. While the other's cash is unknown, the line
    // still counts what the player owes but leaves the other two amounts empty.
    if (swap.other_cash) {
      const double theirs = x * *swap.other_cash;
      other_owes += theirs;
      line.other_owes = shown(theirs, minor_units);
      line.own_result = shown(swap.session.cash - swap.session.buy_in - owes + theirs, minor_units);
    } else {
      ++statement.other_unknown;
    }
    statement.lines.push_back(std::move(line));
  }
  statement.player_owes = shown(player_owes, minor_units);
  statement.other_owes_known = shown(other_owes, minor_units);
  // One unknown session withholds the net, as the known part alone would mislead. With no sessions
  // in the deal nothing is unknown, and the net is 0.
  if (statement.other_unknown == 0) statement.net_to_player = shown(other_owes - player_owes, minor_units);
  return statement;
}

}  // namespace varnio
