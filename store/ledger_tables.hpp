#pragma once
// The two tables of the bankroll ledger: the wallets (where a player keeps
// poker money) and the ledger entries (money moved into, out of or between
// them). Both are synced records with the sessions' bookkeeping (uuid,
// updated_at, deleted, synced_at). A wallet is named by its uuid wherever it
// is referred to, so that the reference means the same on every device.
#include <array>

#include "store/db.hpp"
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
inline constexpr LocalSyncedTable LEDGER_ENTRIES_TABLE = {"ledger_entries", LEDGER_ENTRY_FIELDS};

// The CREATE TABLE statement of a ledger table, made from its description:
// id, the fields with their types, NOT NULL and defaults, the bookkeeping.
std::string create_ledger_table_statement(const LocalSyncedTable& table);

// Creates both tables and their indexes when the file lacks them (an older
// file keeps everything it holds). Runs inside init_db's transaction.
void create_ledger_tables(Connection& conn);

}  // namespace varnio
