#pragma once
// The money of a deal with another person: pieces of a session sold, a
// backer's deal with its makeup and settlements, a swap of percentages. Pure
// arithmetic over amounts the caller hands in: no database, no conversion.
// The model, every formula and the worked examples: docs/staking.md,
// "Formulas".
//
// Symbols of one session: B = buy-in including re-entries and add-ons,
// W = gross cash including bounties, R = W - B.
//
// One currency at a time: every amount handed to one call is in the same
// currency (the deal's). A deal whose sessions are in several currencies is
// worked out by the caller converting each session's B and W first
// (figures/conversion.hpp); nothing here converts.
//
// Percents are written as the player types them: 40 for 40 %.
//
// Rounding: every sum and running figure is kept at full precision; only
// the amounts handed back are rounded, each on its own, to `minor_units`
// decimals (the currency's minor units: 2 for USD, 0 for JPY), ties to even.
// So a rounded total is the rounded exact total, not the sum of rounded parts,
// and two rounded parts may differ from their rounded whole by a minor unit.
// A zero is handed back as 0, never -0.
//
// Refusals are ValidationErrors naming the field and the rule's code.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace varnio {

// A session's amounts in the deal's currency, with its date (YYYY-MM-DD; a
// date written with one-digit months or days compares as the day it names).
struct DealSession {
  std::string date;
  double buy_in = 0;  // B
  double cash = 0;    // W
};

// A deal's optional first and last day, both included. A session dated
// outside them is not in the deal.
struct DealDates {
  std::optional<std::string> start, end;
  bool holds(const std::string& date) const;
};

// Refuses minor units other than 0 to 6.
void check_minor_units(int minor_units);

// ---- Sale: pieces of one session ------------------------------------------

// One piece sold: s percent of the session at markup m.
struct SoldPiece {
  double percent = 0;  // s: above 0; the pieces of a session add up to at most 100
  double markup = 1;   // m: at least 1
};

// Refuses a piece whose percent is not above 0 ("piece_percent"), whose
// markup is below 1 ("piece_markup"), or pieces adding up to more than 100 %
// ("pieces_over_100"; a sum within 1e-9 of 100 counts as 100, so pieces
// typed as 20.1 + 45.45 + 34.45, whose doubles add up to a hair above 100,
// pass).
void check_pieces(std::span<const SoldPiece> pieces);

struct PieceMoney {
  double backer_pays = 0;      // s·B·m, to the player
  double backer_receives = 0;  // s·W, from the player
  double backer_result = 0;    // s·W - s·B·m
};

struct SaleSplit {
  std::vector<PieceMoney> pieces;  // in the order given
  double own_result = 0;           // (1 - Σs)·W - B·(1 - Σ s·m)
  double whole_result = 0;         // R: own_result plus every backer's result
};

// One session's money split among the player and the buyers of its pieces.
SaleSplit split_sale(double buy_in, double cash, std::span<const SoldPiece> pieces, int minor_units);

// ---- Backing: a backer's deal with makeup and settlements -----------------

struct BackingTerms {
  double share_percent = 100;  // p: the part of each session the backer funds; above 0, at most 100
  double cut_percent = 50;     // c: the player's cut of a settled profit; 0 to 100
  bool makeup = true;          // false: a settled loss is written off
  DealDates dates;
};

// Money actually moved between the two, dated.
struct DealPayment {
  std::string date;
  double amount = 0;  // above 0
  bool to_player = true;  // true: the backer paid the player; false: the player paid the backer
};

enum class BackingLineKind { Session, Settlement, Payment };

// One line of the statement, and where the deal stands after it. Members of
// another kind of line are 0.
struct BackingLine {
  BackingLineKind kind = BackingLineKind::Session;
  std::string date;
  size_t index = 0;  // position in the list of its kind as handed in

  // A session.
  double result = 0;      // R
  double covered = 0;     // p·R, the deal's part
  double own_part = 0;    // (1 - p)·R, the player's own
  // A settlement.
  double shared = 0;        // the profit split: covered since the last settlement less the makeup, when above 0
  double player_cut = 0;    // c·shared
  double backer_share = 0;  // shared - player_cut
  double written_off = 0;   // a loss the deal without makeup wrote off
  // A payment: its amount, above 0 when to the player, below 0 when to the backer.
  double paid = 0;

  // After this line.
  double makeup = 0;       // loss to make good before a settlement shares anything: max(0, carried - since)
  double to_share = 0;     // what a settlement now would split: max(0, since - carried)
  double player_owes = 0;  // the account: above 0 the player owes the backer, below 0 the backer owes the player
};

struct BackingStatement {
  std::vector<BackingLine> lines;     // by date; on one day sessions, then settlements, then payments
  std::vector<size_t> sessions_out;   // sessions dated outside the deal's dates, by their index
  double covered_result = 0;          // Σ p·R
  double own_result = 0;              // Σ (1 - p)·R + Σ cuts: the player's own money from the deal's sessions
  double backer_result = 0;           // Σ p·R - Σ cuts
  double makeup = 0;                  // now
  double to_share = 0;                // now
  double cut_if_settled_now = 0;      // c·to_share
  double player_owes = 0;             // now; see BackingLine::player_owes
};

// Refuses a share outside (0, 100] ("backing_share") or a cut outside
// [0, 100] ("backing_cut").
void check_backing_terms(const BackingTerms& terms);

// The statement of a backing deal: its sessions (those the deal names; the
// ones outside its dates are left out and listed), its settlements (dates)
// and the payments between the two.
//
// "since" is the deal's result Σ p·R since the last settlement, "carried"
// the makeup that settlement carried. At a settlement, since - carried above
// 0 is shared (c of it to the player) and the makeup becomes 0; otherwise
// carried - since is carried as makeup, or written off without makeup.
// The account: player_owes = Σ paid to the player - Σ paid to the backer
// + Σ p·R - Σ cuts (the covered results are the backer's money, the cuts the
// player's).
// Also refuses a payment not above 0 ("payment_amount").
BackingStatement backing_statement(const BackingTerms& terms, std::span<const DealSession> sessions,
                                   std::span<const std::string> settlements, std::span<const DealPayment> payments,
                                   int minor_units);

// ---- Swap: x % of each other's gross cash ---------------------------------

struct SwapTerms {
  double percent = 0;  // x: above 0, at most 100
  DealDates dates;
};

struct SwapSession {
  DealSession session;               // the player's session
  std::optional<double> other_cash;  // the other's gross cash in their matching session, once known
};

struct SwapLine {
  std::string date;
  size_t index = 0;
  double player_owes = 0;                // x·W
  std::optional<double> other_owes;      // x·W_other; nothing while unknown
  std::optional<double> own_result;      // R - x·W + x·W_other; nothing while the other's part is unknown
};

struct SwapStatement {
  std::vector<SwapLine> lines;        // by date
  std::vector<size_t> sessions_out;   // sessions dated outside the deal's dates
  double player_owes = 0;             // Σ x·W
  double other_owes_known = 0;        // Σ x·W_other over the sessions where it is known
  size_t other_unknown = 0;           // sessions whose other part is unknown
  std::optional<double> net_to_player;  // other_owes - player_owes; nothing while any part is unknown
};

// Refuses a percent outside (0, 100] ("swap_percent").
void check_swap_terms(const SwapTerms& terms);

SwapStatement swap_statement(const SwapTerms& terms, std::span<const SwapSession> sessions, int minor_units);

}  // namespace varnio
