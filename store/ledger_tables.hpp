#pragma once
// The two tables of the bankroll ledger: the wallets (where a player keeps
// poker money) and the ledger entries (money moved into, out of or between
// them). Both are synced records with the sessions' bookkeeping (uuid,
// updated_at, deleted, synced_at). A wallet is named by its uuid wherever it
// is referred to, so that the reference means the same on every device.
#include <array>

#include "store/db.hpp"

namespace varnio {

// The synced fields of each table, in table order (also the server's order
// and the order the tie rule compares them in).
inline constexpr std::array<const char*, 4> WALLET_FIELDS = {"name", "kind", "currency", "archived"};
inline constexpr std::array<const char*, 6> LEDGER_ENTRY_FIELDS = {"kind", "amount", "date",
                                                                   "wallet", "to_wallet", "note"};

// Creates both tables and their indexes when the file lacks them (an older
// file keeps everything it holds). Runs inside init_db's transaction.
void create_ledger_tables(Connection& conn);

}  // namespace varnio
