#pragma once
// The two tables of staking: the deals (an agreement with one other person
// to sell pieces of sessions, to play under their backing, or to swap
// percentages) and the deal entries (money actually paid or received with
// that person, dated, in a wallet). Both are synced records with the
// sessions' bookkeeping (uuid, updated_at, deleted, synced_at); neither is in
// the sessions' CSV files. Their reading rules are in store/deals.hpp, the
// words of every field in docs/staking.md ("Records").
#include <array>

#include "store/ledger_tables.hpp"
#include "store/synced_tables.hpp"

namespace varnio {

// The longest texts, in characters (code points), as the server's checks have them.
constexpr size_t MAX_DEAL_NAME_CHARACTERS = 60;
constexpr size_t MAX_DEAL_NOTE_CHARACTERS = 1000;
constexpr size_t MAX_DEAL_UUID_CHARACTERS = 64;  // a deal's or a wallet's uuid takes 36

// A staking table's field with its least value (a number's, when it has one).
constexpr RecordField deal_field(const char* name, StoredAs stored_as, bool required, const char* label,
                                 size_t max_characters = 0, std::optional<double> least = std::nullopt) {
  RecordField field = ledger_field(name, stored_as, required, label, max_characters);
  field.least = least;
  return field;
}

// In table order (the server's, and the tie rule's). The terms are one
// column each; a deal holds only the terms of its kind (DEAL_TERMS in
// store/deals.cpp), the others are null. Percents are numbers of percent
// (40 is 40 %).
inline constexpr std::array<RecordField, 11> DEAL_FIELDS = {{
    deal_field("name", StoredAs::Text, true, "Name", MAX_DEAL_NAME_CHARACTERS),
    deal_field("kind", StoredAs::Text, true, "Kind"),
    deal_field("markup", StoredAs::Real, false, "Markup", 0, 1.0),        // sale: the pieces' default markup
    deal_field("share", StoredAs::Real, false, "Backed share"),           // backing: p, 0 < p <= 100
    deal_field("cut", StoredAs::Real, false, "Player's cut", 0, 0.0),     // backing: c, 0 <= c <= 100
    deal_field("makeup", StoredAs::Integer, false, "Makeup", 0, 0.0),     // backing: 1 with makeup, 0 without
    deal_field("swap_percent", StoredAs::Real, false, "Swap percent"),    // swap: x, 0 < x <= 100
    deal_field("start_date", StoredAs::Text, false, "Start date"),
    deal_field("end_date", StoredAs::Text, false, "End date"),
    deal_field("note", StoredAs::Text, false, "Note", MAX_DEAL_NOTE_CHARACTERS),
    deal_field("archived", StoredAs::Integer, true, "Archived"),
}};
// Positions in DEAL_FIELDS.
enum DealFieldIndex : size_t {
  DEAL_NAME,
  DEAL_KIND,
  DEAL_MARKUP,
  DEAL_SHARE,
  DEAL_CUT,
  DEAL_MAKEUP,
  DEAL_SWAP_PERCENT,
  DEAL_START_DATE,
  DEAL_END_DATE,
  DEAL_NOTE,
  DEAL_ARCHIVED,
};
inline constexpr std::array<ColumnDefault, 1> DEAL_DEFAULTS = {{{"archived", "0"}}};
inline constexpr LocalSyncedTable DEALS_TABLE = {"deals", DEAL_FIELDS, DEAL_DEFAULTS};

inline constexpr std::array<RecordField, 6> DEAL_ENTRY_FIELDS = {{
    deal_field("deal", StoredAs::Text, true, "Deal", MAX_DEAL_UUID_CHARACTERS),
    deal_field("kind", StoredAs::Text, true, "Kind"),
    deal_field("date", StoredAs::Text, true, "Date"),
    deal_field("amount", StoredAs::Real, true, "Amount"),
    deal_field("wallet", StoredAs::Text, false, "Wallet", MAX_DEAL_UUID_CHARACTERS),
    deal_field("note", StoredAs::Text, false, "Note", MAX_DEAL_NOTE_CHARACTERS),
}};
// Positions in DEAL_ENTRY_FIELDS.
enum DealEntryFieldIndex : size_t {
  DEAL_ENTRY_DEAL,
  DEAL_ENTRY_KIND,
  DEAL_ENTRY_DATE,
  DEAL_ENTRY_AMOUNT,
  DEAL_ENTRY_WALLET,
  DEAL_ENTRY_NOTE,
};
// A deal's statement walks its live entries by date.
inline constexpr std::array<TableIndex, 1> DEAL_ENTRY_INDEXES = {{{"idx_deal_entries_by_deal", "deleted, deal, date, id"}}};
inline constexpr LocalSyncedTable DEAL_ENTRIES_TABLE = {"deal_entries", DEAL_ENTRY_FIELDS, {}, DEAL_ENTRY_INDEXES};

}  // namespace varnio
