#pragma once
// The ledger as CSV, in a file of its own beside the sessions' export:
//   date,kind,amount,wallet,wallet_kind,to_wallet,to_wallet_kind,note
// with wallets named by name (a file is read by people and other programs;
// uuids mean nothing there) and every line ended by CR LF after a UTF-8
// byte-order mark, as the sessions' export is.
//
// The import reads that layout back, and also a deposit/withdrawal list of
// another program: the header names are compared as name_key() leaves them,
// "type" reads as kind, "site", "room" or "account" as wallet, and the kinds
// as words ("Deposit", "Cashout", "Withdrawal", "Rakeback", "Bonus",
// "Transfer", "Adjustment"). Amounts are read as the import reads them
// ("$1,240.50"); a withdrawal given as a negative amount counts as its size.
#include <string>

#include "base/json.hpp"

namespace varnio {

// Writes every live entry, oldest first, to `path`; answers the count.
int64_t write_ledger_csv(const std::string& db_file, const std::string& path);

// Imports the rows of the file at `path`: a wallet named that the log lacks
// among its live wallets is made (of the row's wallet_kind or to_wallet_kind, else "other").
// Each row is added as add_ledger_entry would add it; a row that fails is
// skipped and named. Answers {"ok": true, "imported", "wallets_created",
// "skipped", "errors": [{"line", "error"}] (the first 20)} or an error result
// when the file cannot be read or has no date, kind and amount columns.
Json import_ledger_csv(const std::string& db_file, const std::string& path);

}  // namespace varnio
