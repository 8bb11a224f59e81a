#pragma once
#include <array>
#include <optional>
#include <string>

#include "store/db.hpp"
#include "store/record_fields.hpp"

namespace varnio {

// The record fields that travel to and from the server (the table's synced
// fields), in table order, which is the order of the server's columns and
// of the tie rule.
inline constexpr auto SYNC_COLUMNS = synced_field_names();

// Selects records whose latest version is not known to be on the server.
inline constexpr const char* DIRTY = "COALESCE(synced_at,'') <> COALESCE(updated_at,'')";

// The columns sync keeps beside each record's fields, with their SQL
// definitions. They were appended after the fields that joined BeforeSync.
struct BookkeepingColumn {
  const char* name;
  const char* definition;
};
inline constexpr std::array<BookkeepingColumn, 4> SYNC_BOOKKEEPING = {{
    {"uuid", "TEXT"},
    {"updated_at", "TEXT"},
    {"deleted", "INTEGER NOT NULL DEFAULT 0"},
    {"synced_at", "TEXT"},
}};

// Every column of `sessions`, in table order: id, the fields that joined
// before sync, the sync columns, the fields that joined after them.
constexpr std::array<const char*, 1 + RECORD_FIELDS.size() + SYNC_BOOKKEEPING.size()> session_column_names() {
  std::array<const char*, 1 + RECORD_FIELDS.size() + SYNC_BOOKKEEPING.size()> names{};
  size_t at = 0;
  names[at++] = "id";
  for (const RecordField& field : RECORD_FIELDS)
    if (field.joined != Joined::AfterSync) names[at++] = field.name;
  for (const BookkeepingColumn& column : SYNC_BOOKKEEPING) names[at++] = column.name;
  for (const RecordField& field : RECORD_FIELDS)
    if (field.joined == Joined::AfterSync) names[at++] = field.name;
  return names;
}
inline constexpr auto SESSION_COLUMN_NAMES = session_column_names();
inline constexpr auto SESSION_COLUMNS_TEXT = joined_names<joined_size(SESSION_COLUMN_NAMES)>(SESSION_COLUMN_NAMES);
inline constexpr const char* SESSION_COLUMNS = SESSION_COLUMNS_TEXT.data();

// The secondary indexes of `sessions`, by name and indexed columns.
struct SessionIndex {
  const char* name;
  const char* columns;
};
inline constexpr std::array<SessionIndex, 5> SESSION_INDEXES = {{
    {"idx_sessions_uuid", "uuid"},
    {"idx_sessions_date", "date"},
    // The list and the chart walk the live records in date order. This index
    // holds that order with everything the chart line and the common filters
    // read, so a walk never looks rows up in the table and a stretch far down
    // the list skips the rows before it inside the index.
    {"idx_sessions_listed", "deleted, date, id, type, cash_out, buy_in"},
    // Covers the list of games already used (get_games reads this index alone)
    // and serves a filter by game.
    {"idx_sessions_game", "game, deleted"},
    // Tells at once whether any record names a currency other than the
    // player's (figures/conversion.hpp): a log that names none converts nothing.
    {"idx_sessions_currency", "currency, deleted"},
}};
// Creates those of SESSION_INDEXES that are missing.
void create_session_indexes(Connection& conn);
// Drops every one of SESSION_INDEXES inside `conn`'s transaction (opened
// here if need be), so that a rollback brings them back. A bulk insert into
// an empty table followed by create_session_indexes() sorts each index once
// instead of placing every row in it one by one.
void drop_session_indexes(Connection& conn);

// Drops, inside `conn`'s transaction, the indexes of SESSION_INDEXES that a
// bulk write into an empty table may build once at its end instead of
// placing row after row in them: every one but the uuid's (each write looks
// its record up by it) and the game's (a statement names it). Nothing but
// speed depends on them, and create_session_indexes(), which every start of
// the program runs through init_db(), builds them again.
void drop_session_indexes_for_bulk(Connection& conn);

// Brings the schema of the database at `db_file` to its current form: creates
// the tables, appends missing columns one by one, gives old records a UUID and
// a time stamp, creates the indexes, commits once.
void init_db(const std::string& db_file);

}  // namespace varnio
