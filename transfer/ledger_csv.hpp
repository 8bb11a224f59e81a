#pragma once
// The ledger as CSV, in a file of its own beside the sessions' export:
//   date,kind,amount,wallet,wallet_kind,to_wallet,to_wallet_kind,note,
//   received_amount,to_currency,currency
// with wallets named by name (a file is read by people and other programs;
// uuids mean nothing there) and every line ended by CR LF after a UTF-8
// byte-order mark, as the sessions' export is. An entry's amount is in its
// wallet's currency (`currency`: the code the wallet's label reads as, empty
// for a wallet in the player's currency); a transfer's received_amount is in
// its destination's (`to_currency`). The last three columns came after the
// first eight; a file without them imports as it always did.
//
// The import reads that layout back, and also a deposit/withdrawal list of
// another program: the header names are compared as name_key() leaves them,
// "type" reads as kind, "site", "room" or "account" as wallet, and the kinds
// as words ("Deposit", "Cashout", "Withdrawal", "Rakeback", "Bonus",
// "Transfer", "Adjustment"). Amounts are read as the import reads them
// ("$1,240.50"); a withdrawal given as a negative amount counts as its size.
#include <string>

#include "base/json.hpp"
#include "transfer/import_duplicates.hpp"

namespace varnio {

// Writes every live entry, oldest first, to `path`; answers the count.
int64_t write_ledger_csv(const std::string& db_file, const std::string& path);

// Imports the rows of the file at `path` as the sessions' imports import
// theirs: an "import" safety copy, then one transaction with one commit, so
// that a failed or killed import leaves nothing of itself behind. A row's
// wallet is found by its name as the sessions' imports find theirs (ignoring
// ASCII case, an open wallet before an archived one) or made, of the row's
// wallet_kind or to_wallet_kind (else "other"), in that transaction. A row
// that fails the entry's rules is skipped, makes no wallet, and is named. A
// row whose entry equals a live entry of the ledger before the import counts
// in "duplicates" and is left out unless `duplicates` says to import it.
// Text cells are read as the export writes them: the quote that guards a
// formula-like text is removed. Answers {"ok": true, "imported",
// "wallets_created", "skipped", "errors": [{"line", "error"}] (the first 20),
// "duplicates"} or an error result when the file cannot be read or has no
// date, kind, amount and wallet columns (then nothing is copied or written).
// An engine failure after the safety copy propagates.
Json import_ledger_csv(const std::string& db_file, const std::string& path,
                       Duplicates duplicates = Duplicates::Skip);

}  // namespace varnio
