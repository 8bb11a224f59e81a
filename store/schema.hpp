#pragma once
#include <array>
#include <optional>
#include <string>

#include "store/db.hpp"

namespace varnio {

// The record fields that travel to and from the server, in this order: the
// eight of the first versions, then the four details (game, start time,
// expenses, notes).
inline constexpr std::array<const char*, 12> SYNC_COLUMNS = {
    "type",      "buy_in",     "cash_out", "location", "date",     "hours",
    "big_blind", "field_size", "game",     "start_time", "expenses", "notes"};

// Selects records whose latest version is not known to be on the server.
inline constexpr const char* DIRTY = "COALESCE(synced_at,'') <> COALESCE(updated_at,'')";

// Every column of `sessions`, in table order.
inline constexpr const char* SESSION_COLUMNS =
    "id,type,buy_in,cash_out,location,date,hours,big_blind,field_size,uuid,updated_at,deleted,synced_at,"
    "game,start_time,expenses,notes";

// Brings the schema of the database at `db_file` to its current form: creates
// the tables, appends missing columns one by one, gives old records a UUID and
// a time stamp, creates the indexes, commits once.
void init_db(const std::string& db_file);

}  // namespace varnio
