#pragma once
// Amounts typed into the page's forms, read in the player's own style of
// writing numbers: "$500", "1,240", "-$1,200.50", "12,50 €". The reading of
// one text is transfer/readers' read_entered_amount; here it meets the
// forms' fields, the player's style setting and the refusals.
#include <string>

#include "base/json.hpp"
#include "transfer/readers/number_styles.hpp"

namespace varnio {

// The style this computer's player writes amounts in (the setting
// `entry_number_style`, "1,234.56" or "1.234,56"); the decimal point when
// none is set. The imports never read it: a file has a style of its own.
NumberStyle entry_number_style(const std::string& db_file);
// Stores it from its name ("1,234.56" or "1.234,56"); returns the name.
// Throws ValidationError for another.
std::string set_entry_number_style(const std::string& db_file, const Json& name);

// What one typed text reads as, for the page to say under the field before
// it saves: {"outcome": "empty" | "plain" | "other_style" | "ambiguous" |
// "bad_grouping" | "unreadable", "amount": the reading or null, "other":
// what the other style reads (ambiguous) or null, "suggestion": the amount
// meant ("12,000", bad_grouping) or null, "number_style": the player's}.
Json entered_amount_reading(const Json& text, NumberStyle style);

// `fields` with each amount member (the session fields RECORD_FIELDS marks
// as amounts: buy_in, cash_out, big_blind, expenses, small_blind, straddle,
// bounties; and a ledger entry's amount and received_amount) that is text replaced by the number
// it reads as in the player's style. A text that reads neither way is left
// as it is, for the record check to refuse with its usual message. Refused
// here, naming the field (ValidationError): digits grouped wrongly
// ("1,2000", with the amount they likely meant) and a cash-out typed below
// zero (a JSON number is left to the record's rules, as before).
Json with_entered_amounts(Json fields, NumberStyle style);
Json with_entered_amounts(const std::string& db_file, Json fields);

}  // namespace varnio
