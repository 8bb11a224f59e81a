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
// The longest wallet name and currency label, and ledger note, in characters
// (code points), as the server's checks have them.
constexpr size_t MAX_WALLET_NAME_CHARACTERS = 60;
constexpr size_t MAX_CURRENCY_CHARACTERS = 10;
constexpr size_t MAX_LEDGER_NOTE_CHARACTERS = 1000;

// A ledger table's field: its name, SQL type, NOT NULL, synced, the player's
// word for it and a text's longest (the sessions' rows say more: their export
// column, the import's names...).
// A field that joined a table after its first version is appended to older
// files (create_synced_tables) and comes after the bookkeeping in a new one.
constexpr RecordField ledger_field(const char* name, StoredAs stored_as, bool required, const char* label,
                                   size_t max_characters = 0, Joined joined = Joined::FirstVersion) {
  return {.name = name, .stored_as = stored_as, .required = required, .joined = joined,
          .export_position = 0, .header_keys = {nullptr, nullptr}, .synced = true, .label = label,
          .max_characters = max_characters};
}

inline constexpr std::array<RecordField, 4> WALLET_FIELDS = {{
    ledger_field("name", StoredAs::Text, true, "Wallet name", MAX_WALLET_NAME_CHARACTERS),
    ledger_field("kind", StoredAs::Text, true, "Wallet kind"),
    ledger_field("currency", StoredAs::Text, false, "Currency", MAX_CURRENCY_CHARACTERS),
    ledger_field("archived", StoredAs::Integer, true, "Archived"),
}};
// Positions in WALLET_FIELDS.
enum WalletFieldIndex : size_t { WALLET_NAME, WALLET_KIND, WALLET_CURRENCY, WALLET_ARCHIVED };
inline constexpr std::array<ColumnDefault, 1> WALLET_DEFAULTS = {{{"archived", "0"}}};
inline constexpr LocalSyncedTable WALLETS_TABLE = {"wallets", WALLET_FIELDS, WALLET_DEFAULTS};

inline constexpr std::array<RecordField, 7> LEDGER_ENTRY_FIELDS = {{
    ledger_field("kind", StoredAs::Text, true, "Kind"),
    ledger_field("amount", StoredAs::Real, true, "Amount"),
    ledger_field("date", StoredAs::Text, true, "Date"),
    ledger_field("wallet", StoredAs::Text, true, "Wallet"),
    ledger_field("to_wallet", StoredAs::Text, false, "To wallet"),
    ledger_field("note", StoredAs::Text, false, "Note", MAX_LEDGER_NOTE_CHARACTERS),
    // What a transfer between wallets of two currencies brought into the
    // receiving one, in its currency; none: the amount sent.
    ledger_field("received_amount", StoredAs::Real, false, "Received amount", 0, Joined::AfterSync),
}};
// Positions in LEDGER_ENTRY_FIELDS.
enum LedgerEntryFieldIndex : size_t {
  ENTRY_KIND,
  ENTRY_AMOUNT,
  ENTRY_DATE,
  ENTRY_WALLET,
  ENTRY_TO_WALLET,
  ENTRY_NOTE,
  ENTRY_RECEIVED_AMOUNT
};
// The list walks the live entries newest first; the balances sum them by wallet.
inline constexpr std::array<TableIndex, 1> LEDGER_ENTRY_INDEXES = {{{"idx_ledger_entries_listed", "deleted, date, id"}}};
inline constexpr LocalSyncedTable LEDGER_ENTRIES_TABLE = {"ledger_entries", LEDGER_ENTRY_FIELDS, {},
                                                          LEDGER_ENTRY_INDEXES};

// Both tables are created with the other synced tables made from their
// descriptions (create_synced_tables in store/synced_tables.hpp).

}  // namespace varnio
