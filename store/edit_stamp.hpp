#pragma once
// The stamp an edit of a synced record gets.
#include <cstdint>
#include <string>

#include "store/db.hpp"

namespace varnio {

// The stamp an edit of row `id` of `table` (a table of synced records) gets:
// the clock's instant, or one millisecond after the stamp the row holds when
// that is later. Last-write-wins compares these stamps across devices, so an
// edit made on a computer whose clock is behind still beats the version it
// changed. A stored stamp more than 23 hours ahead of the clock is not
// followed: the server refuses such stamps, so no other device holds that
// version, and an edit stamped after it could never be sent.
std::string edit_stamp_of(Connection& conn, const std::string& table, int64_t id);

}  // namespace varnio
