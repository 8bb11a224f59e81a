#pragma once
// Amounts typed into the page's forms, read the way the CSV import reads a
// foreign file's amounts: "$500", "1,240", "-$1,200.50", "12,50 €".
#include "base/json.hpp"

namespace varnio {

// `fields` with each amount member (the session fields RECORD_FIELDS marks
// as amounts: buy_in, cash_out, big_blind, expenses, small_blind, straddle,
// bounties; and a ledger entry's amount and received_amount) that is text, and not already a plain decimal number, replaced by the
// number it reads as. The player's style is the one the text shows: a text
// that reads only with a decimal comma ("12,50", "1.234,5") is read so; one
// that reads both ways ("1,240") has a decimal point, as in the import's
// guess. A text that reads neither way is left as it is, for the record
// check to refuse with its usual message.
Json with_entered_amounts(Json fields);

}  // namespace varnio
