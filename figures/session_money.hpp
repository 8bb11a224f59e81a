#pragma once
// The live sessions' money as the ledger's figures add it up: the profit
// (cash-out - buy-in) and the expenses of the sessions, summed by the wallet
// they name, or by day (and wallet).
//
// The sums are those of these statements, to the last bit:
//   SELECT wallet, TOTAL(cash_out - buy_in), TOTAL(expenses) FROM sessions
//     WHERE deleted=0 [AND date<=?] GROUP BY wallet
//   SELECT date, [wallet,] TOTAL(cash_out - buy_in) - TOTAL(expenses) FROM sessions
//     WHERE deleted=0 GROUP BY date[, wallet]
// TOTAL adds in the order the rows reach it, and a different order can move
// a figure by a cent: the engine walks the date-ordered index for them, so a
// wallet's sessions are added in the order of (date, id) and a day's in the
// order of id. Walking that index looks every row up in the table and sorts
// the rows by wallet; here the table is read once in id order, and the
// sessions are put in (date, id) order by a counting sort over their days.
// A log holding a value of another form than these statements' plain ones (a
// date that is not text, a wallet that is neither text nor null, expenses
// that are not a number) is summed by the statements themselves.
// The answers for the whole log are kept for its last committed state, so a
// view that asks again while nothing changed reads nothing (session_money.cpp).
#include <optional>
#include <string>
#include <vector>

#include "store/db.hpp"

namespace varnio {

// One wallet value's sums (none: the sessions naming no wallet).
struct WalletMoney {
  std::optional<std::string> wallet;
  double profit = 0;
  double expenses = 0;
};
// By wallet, the sessions naming none first, then in the engine's text order;
// only sessions dated on or before `as_of` when given.
std::vector<WalletMoney> session_money_by_wallet(Connection& conn, const std::optional<std::string>& as_of);

// One day's (and wallet value's) profit less expenses.
struct DayMoney {
  std::string date;
  std::optional<std::string> wallet;  // none when not by wallet, or for sessions naming none
  double change = 0;
};
// By day, and within a day by wallet when `by_wallet`, in that order.
std::vector<DayMoney> session_money_by_day(Connection& conn, bool by_wallet);

}  // namespace varnio
