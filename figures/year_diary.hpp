#pragma once
// The diary of a year: one line per session of the year that matches the
// filter, oldest first (by date, start time, then entry), as the PDF's second
// part prints it, read a stretch at a time so the page never holds more than
// it prints next.
#include <cstdint>
#include <string>

#include "base/json.hpp"

namespace varnio {

constexpr int64_t MAX_DIARY_LIMIT = 1000;

// {"year", "total": the year's sessions in the filter, "rows": at most
// `limit` (1 to MAX_DIARY_LIMIT) from position `offset` (from 0)}. A row:
// {id, date, start_time, hours, location, type, game, small_blind,
// big_blind, straddle, buy_in, cash_out, profit, logged_at, logged_how,
// logged_in_time (true, false, or null when not known: see
// figures/tax_year.hpp)}. Throws ValidationError for a bad argument.
Json get_year_diary(const std::string& db_file, const Json& year, const Json& filter, const Json& offset,
                    const Json& limit);

}  // namespace varnio
