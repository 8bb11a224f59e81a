#pragma once
// The rates table: what one euro bought of a currency on a day, as the
// European Central Bank publishes its reference rates. A synced table with
// the sessions' bookkeeping (uuid, updated_at, deleted, synced_at); any pair
// of currencies is derived through the euro (docs/currencies.md).
#include <array>

#include "store/ledger_tables.hpp"
#include "store/synced_tables.hpp"

namespace varnio {

// In table order (the server's, and the tie rule's). Not in any CSV export.
inline constexpr std::array<RecordField, 3> RATE_FIELDS = {{
    ledger_field("date", StoredAs::Text, true, "Rate date"),
    ledger_field("currency", StoredAs::Text, true, "Rate currency", 3),
    ledger_field("rate", StoredAs::Real, true, "Rate"),
}};
enum RateFieldIndex : size_t { RATE_DATE, RATE_CURRENCY, RATE_RATE };
// A record converts at the latest rate of its currency on or before its
// date: one range of the first index per look-up. The page's list walks the
// second, newest day first.
inline constexpr std::array<TableIndex, 2> RATE_INDEXES = {{{"idx_rates_by_currency", "deleted, currency, date"},
                                                            {"idx_rates_listed", "deleted, date DESC, currency"}}};
inline constexpr LocalSyncedTable RATES_TABLE = {"rates", RATE_FIELDS, {}, RATE_INDEXES};

}  // namespace varnio
