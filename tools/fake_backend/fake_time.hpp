#pragma once
// Time stamps as the fake backend's "database" keeps them: microseconds since
// the epoch, written back the way PostgreSQL writes a timestamptz in JSON.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnio::fake {

// "YYYY-MM-DD", optionally followed by "T" or " " and "HH:MM[:SS[.fraction]]",
// optionally followed by "Z" or "+HH[:MM]" / "-HH[:MM]" (none: UTC).
std::optional<int64_t> parse_instant_us(std::string_view text);

// "2025-03-14T09:30:00.250123+00:00"; trailing zeros of the fraction are
// dropped and a whole second has no fraction, as PostgreSQL writes it.
std::string format_instant_us(int64_t micros);

// The server's clock: this computer's, moved by the offset last set.
int64_t now_us();
// Moves the clock of every fake backend of the process by `offset_us` from
// this computer's (0: the same clock), as a server whose clock differs from
// the device's.
void set_clock_offset_us(int64_t offset_us);

}  // namespace varnio::fake
