#pragma once
// The two tables of the bankroll ledger: the wallets (where a player keeps
// poker money) and the ledger entries (money moved into, out of or between
// them). Both are synced records with the sessions' bookkeeping (uuid,
// updated_at, deleted, synced_at). A wallet is named by its uuid wherever it
// is referred to, so that the reference means the same on every device.
#include <array>

#include "store/record_fields.hpp"
#include "store/synced_tables.hpp"

namespace varnio {

// The fields of each table, in table order (also the server's order and the
// order the tie rule compares them in). Both tables were made whole by one
// version, and neither goes into the sessions' CSV files: no export position
// and no header names.
inline constexpr std::array<RecordField, 4> WALLET_FIELDS = {{
    {"name", StoredAs::Text, true, Joined::FirstVersion, 0, {nullptr, nullptr}, true},
    {"kind", StoredAs::Text, true, Joined::FirstVersion, 0, {nullptr, nullptr}, true},
    {"currency", StoredAs::Text, false, Joined::FirstVersion, 0, {nullptr, nullptr}, true},
    {"archived", StoredAs::Integer, true, Joined::FirstVersion, 0, {nullptr, nullptr}, true},
}};
inline constexpr std::array<ColumnDefault, 1> WALLET_DEFAULTS = {{{"archived", "0"}}};
inline constexpr LocalSyncedTable WALLETS_TABLE = {"wallets", WALLET_FIELDS, WALLET_DEFAULTS};

inline constexpr std::array<RecordField, 6> LEDGER_ENTRY_FIELDS = {{
    {"kind", StoredAs::Text, true, Joined::FirstVersion, 0, {nullptr, nullptr}, true},
    {"amount", StoredAs::Real, true, Joined::FirstVersion, 0, {nullptr, nullptr}, true},
    {"date", StoredAs::Text, true, Joined::FirstVersion, 0, {nullptr, nullptr}, true},
    {"wallet", StoredAs::Text, true, Joined::FirstVersion, 0, {nullptr, nullptr}, true},
    {"to_wallet", StoredAs::Text, false, Joined::FirstVersion, 0, {nullptr, nullptr}, true},
    {"note", StoredAs::Text, false, Joined::FirstVersion, 0, {nullptr, nullptr}, true},
}};
// The list walks the live entries newest first; the balances sum them by wallet.
inline constexpr std::array<TableIndex, 1> LEDGER_ENTRY_INDEXES = {{{"idx_ledger_entries_listed", "deleted, date, id"}}};
inline constexpr LocalSyncedTable LEDGER_ENTRIES_TABLE = {"ledger_entries", LEDGER_ENTRY_FIELDS, {},
                                                          LEDGER_ENTRY_INDEXES};

// Both tables are created with the other synced tables made from their
// descriptions (create_synced_tables in store/synced_tables.hpp).

}  // namespace varnio
