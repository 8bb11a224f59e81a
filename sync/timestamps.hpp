#pragma once
// Conversions between time stamp text and epoch milliseconds, the unit in
// which last-write-wins compares versions of a record.
#include <cstdint>
#include <string>

#include "base/json.hpp"

namespace varnio {

// Epoch milliseconds of an ISO 8601 date-time ("2025-03-14T09:30:00.250Z",
// the server's "2025-03-14T09:30:00.250123+00:00", a date alone, ...).
// A value that is not given, or cannot be read, or names a date or time that
// does not exist, gives 0: the oldest possible stamp, which never wins.
int64_t ms_from_stamp(const Json& value);

// The UTC time stamp "YYYY-MM-DDTHH:MM:SS.mmmZ" of `ms` milliseconds after
// the epoch; an instant before the epoch gives the epoch's stamp, as no
// stamp that sync writes is older.
std::string stamp_from_ms(int64_t ms);

}  // namespace varnio
