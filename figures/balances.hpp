#pragma once
// What the ledger adds up to: each wallet's balance and a balance series
// over time. Per wallet:
//   balance = deposits - withdrawals + transfers in - transfers out
//             + bonuses + adjustments (signed)
//             + the profit of its sessions (cash-out - buy-in) - their expenses
// A session counts in the wallet it names; one that names none, or a wallet
// the log does not hold, counts in the default wallet the player picked;
// without one (or when it is gone) they, and entries whose wallet the log
// does not hold, count in "unassigned". The total is the sum of
// every wallet and the unassigned amount. Archived wallets keep counting.
#include <optional>
#include <string>

#include "base/json.hpp"
#include "store/db.hpp"

namespace varnio {

// The balances on the day `as_of` (YYYY-MM-DD, inclusive; null for all):
// {"as_of", "total", "wallets": [{"uuid", "name", "kind", "currency",
//  "archived", "balance", "deposits", "withdrawals", "transfers_in",
//  "transfers_out", "bonuses", "adjustments", "sessions", "expenses"}],
//  "unassigned": the same sums without the wallet's own members,
//  "default_wallet": uuid or null, "entries": live entries counted,
//  "unreadable": entries skipped because they fail the reading rules,
//  "unreadable_message": why the first was, or null,
//  "later_entries", "later_sessions": live entries and sessions dated after
//  `as_of`, left out (0 without one)}.
// Amounts are rounded to cents; the sums are carried unrounded.
Json get_balances(const std::string& db_file, const Json& as_of);
// The same, inside the caller's connection.
Json balances_in(Connection& conn, const Json& as_of);

// The ledger total as of today (entries and sessions dated later are not in
// the money yet) inside the caller's connection when the log holds live
// entries; nothing when the ledger is empty.
std::optional<double> ledger_total(Connection& conn);

// The balance over time (of one wallet, or of all when `wallet` is null),
// one point per day that changed it, oldest first, reduced for `columns`
// pixel columns as the profit chart is:
// {"count": days in the series, "points": [{"index", "date", "balance",
//  "deposits", "withdrawals"}], "unreadable": entries not counted} where
// deposits and withdrawals are those of the days since the point before
// (for one wallet a transfer in counts as a deposit and one out as a
// withdrawal; in the total a transfer is neither).
Json get_balance_series(const std::string& db_file, const Json& wallet, const Json& columns);

// Stores the default wallet (a live wallet's uuid, or null for none).
void set_default_wallet(const std::string& db_file, const Json& wallet);

}  // namespace varnio
