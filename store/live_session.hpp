#pragma once
// The live session timer: a session being played now, timed by the program's
// clock. It lives in one settings row ("live_session", a JSON value) that is
// written at every change, so it outlasts closing the program and restarting
// the computer. Breaks are not playing time.
//
// Every change reads and writes the row inside one immediate transaction, so
// two changes at once (a double click) cannot both pass their checks. A
// change that fails throws and leaves the row as it was.
#include <cstdint>
#include <string>

#include "base/json.hpp"

namespace varnio {

// The running timer as the page shows it, at `now_ms`, or null when none runs:
// {"type", "location", "buy_in" (number or null), "date" and "start_time" (the
// local date and "HH:MM" of the start), "started_at" (UTC time stamp),
// "on_break", "break_started_at" (time stamp or null), "playing_seconds",
// "break_seconds" (every break so far), "current_break_seconds" (the break
// under way, 0 while playing)}, then "game" and "stakes" when the timer has
// them. Throws when the stored row cannot be read.
Json get_live_session(const std::string& db_file, int64_t now_ms);

// Starts a timer at `now_ms` from {"type" (required), "location", "buy_in",
// "game", "stakes" (text as typed, "1/2"; all optional)}; fails while one exists. Type and location are held to
// the limits of the record's fields (MAX_TYPE_CHARACTERS,
// MAX_LOCATION_CHARACTERS). Returns the new timer.
Json start_live_session(const std::string& db_file, const Json& fields, int64_t now_ms);
// Replaces the members of {"type", "location", "buy_in", "game", "stakes"} that `fields` holds
// (a null or empty buy-in clears it); the clock is not touched.
Json update_live_session(const std::string& db_file, const Json& fields, int64_t now_ms);
// A break starts / ends at `now_ms`.
Json pause_live_session(const std::string& db_file, int64_t now_ms);
Json resume_live_session(const std::string& db_file, int64_t now_ms);

// The field object of a record for the timer as it stands at `now_ms`:
// {"date", "start_time", "hours" (playing time, 2 decimals), "type",
// "location", "buy_in"}, then "game" and "stakes" when given. The timer goes on: it ends when that record is saved
// with save_live_session or the timer is discarded.
Json stop_live_session(const std::string& db_file, int64_t now_ms);
// Adds the record `fields` (the add_session rules) and ends the timer, in one
// commit, logged at `now_ms` as saved from the timer. Fails, adding nothing,
// when no timer exists.
void save_live_session(const std::string& db_file, const Json& fields, int64_t now_ms);
// Ends the timer without a record. Also the way out of a row that cannot be read.
void discard_live_session(const std::string& db_file);

}  // namespace varnio
