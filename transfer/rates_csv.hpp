#pragma once
// Rates of exchange from a CSV file, in one of two layouts told apart by the
// header:
//   the European Central Bank's history of its reference rates:
//     Date,USD,JPY,BGN,...,
//     2024-03-01,1.0826,162.22,1.9558,...,
//   a row a day, a column a currency, each cell the units of that currency
//   per euro; "N/A" or an empty cell where the bank published none that
//   day, and often an empty column after the last;
//   a plain list: date,currency,rate (in any order; other columns ignored),
//   the rate being units of the currency per euro, as in the bank's files.
// A column or row of a currency the table does not hold (the bank's history
// keeps those replaced by the euro: CYP, DEM...) is counted and left out.
#include <string>

#include "base/json.hpp"

namespace varnio {

// Imports the file at `path`: an "import" safety copy, then every rate in
// one transaction with one commit, each written as a rate saved by hand is
// (put_rate: a day's rate already held unchanged is left as it is), so that
// importing a file again changes nothing. Answers {"ok": true, "layout":
// "ecb" | "plain", "added", "changed", "unchanged", "skipped" (cells or rows
// the rate's reading rule refuses), "errors": [{"line", "error"}] (the first
// 20), "currencies_skipped": [the bank's columns of codes the table lacks]},
// or an error result when the file cannot be read or its header is neither
// layout (nothing is copied or written then). An engine failure after the
// safety copy propagates.
Json import_rates_csv(const std::string& db_file, const std::string& path);

}  // namespace varnio
