#pragma once
// Rates of exchange: what one euro (the base, BASE_CURRENCY) bought of a
// currency on a day. The reading rule of a rate, the reads and writes of
// the page's rates view and the one write that saving by hand and importing
// share. How a record finds its rate is in docs/currencies.md.
#include <cstdint>
#include <optional>
#include <string>

#include "base/json.hpp"
#include "store/db.hpp"
#include "store/rates_table.hpp"

namespace varnio {

struct RateValues {
  std::string date;      // YYYY-MM-DD, a real calendar date, zero-padded (so that texts sort as dates)
  std::string currency;  // a code of the currency table other than the base
  double rate = 0;       // units of `currency` per one euro: finite and above 0
};

// The reading rule of a rate: the page's saves, the import's rows, the rows
// read back and the rows pulled from the server all pass it. `rate` may be a
// number or a text of a decimal number. Throws ValidationError naming the
// field ("date", "currency", "rate") and a code.
RateValues rate_values(const Json& fields);

// {"uuid", "date", "currency", "rate"}.
Json rate_object(const std::string& uuid, const RateValues& values);

// What a write of one rate did.
enum class RateWrite { Added, Changed, Unchanged };
// Keeps `values` as the rate of its currency on its date, inside the
// caller's transaction: the live row of that day and currency gets the new
// rate (nothing is written when it already holds it), a new row is added
// when there is none. Where two devices each added a row of one day and
// currency before they synced, the one that counts (the latest stamp, then
// the greatest uuid) is the one written. Answers the row's uuid and what it did.
struct PutRate {
  std::string uuid;
  RateWrite write;
};
PutRate put_rate(Connection& conn, const RateValues& values);

// One stretch of the live rates, newest date first, currencies in code order:
// {"total": rates in the filter, "rates": at most `limit` (1 to 1000, default
// 100) from `offset`, "unreadable": rows of the stretch skipped because they
// fail the reading rule, "unreadable_message": why the first was, or null}.
// The filter (null for all) may hold "currency" (a code), "start_date" and
// "end_date" (inclusive).
constexpr int64_t MAX_RATES_PAGE_LIMIT = 1000;
Json get_rates(const std::string& db_file, const Json& filter, const Json& offset, const Json& limit);

// Saves one rate typed by hand: {"date", "currency", "rate"}. Commits and
// answers {"rate": the rate object, "changed": whether anything was written}.
Json save_rate(const std::string& db_file, const Json& fields);
// Deletes the live rate `uuid` (a tombstone that syncs). Throws
// ValidationError when there is none.
void delete_rate(const std::string& db_file, const Json& uuid);

}  // namespace varnio
