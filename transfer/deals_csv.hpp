#pragma once
// The deals and their entries as CSV, in a file of their own beside the
// sessions' and the ledger's exports, one line per deal followed by the
// lines of its entries (oldest first):
//   record,deal,name,kind,markup,share,cut,makeup,swap_percent,start_date,
//   end_date,archived,date,amount,wallet,note
// `record` is "deal" or "entry"; `deal` is the deal's uuid (as a session's
// pieces in the sessions' export name it), `name` its other person, `kind`
// the deal's or the entry's kind. A deal's line fills its terms, dates and
// archived; an entry's line its date, amount and wallet (by name, as the
// ledger's export names wallets). Every line ends with CR LF after a UTF-8
// byte-order mark, as the other exports do. There is no import of this file
// yet.
#include <cstdint>
#include <string>

namespace varnio {

// Writes every live deal with its live entries, deals by name, to `path`;
// answers the number of lines written after the header.
int64_t write_deals_csv(const std::string& db_file, const std::string& path);

}  // namespace varnio
