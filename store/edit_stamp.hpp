#pragma once
// The stamp an edit of a synced record gets, and the clock it is taken from.
#include <cstdint>
#include <string>

#include "store/db.hpp"

namespace varnio {

// The instant this device stamps by: its clock, moved by the offset of the
// server's clock that the last sync cycle learned (none: the clock as it is).
// A computer whose clock is a day behind or ahead still stamps in the
// server's time, so its edits neither lose to older ones nor get refused.
int64_t stamp_clock_ms(Connection& conn);

// Keeps what a sync cycle learned of the server's clock: `offset_ms` is the
// server's instant less this computer's. Within a minute of each other the
// two count as agreeing and nothing is kept (the clock is then used as it is).
void keep_server_clock_offset(Connection& conn, int64_t offset_ms);

// The stamp an edit of row `id` of `table` (a table of synced records) gets:
// the instant of stamp_clock_ms, or one millisecond after the stamp the row
// holds when that is later, however far ahead that stamp is. Last-write-wins
// compares these stamps across devices, so an edit always beats the version
// it changed, whatever the clocks of the devices that made either. (A
// stored stamp further ahead than the server takes is a version the server
// never held, made by a clock far ahead; the push stamps it again by the
// server's clock before sending it, see sync/push.cpp.)
std::string edit_stamp_of(Connection& conn, const std::string& table, int64_t id);

}  // namespace varnio
