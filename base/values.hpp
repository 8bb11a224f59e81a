#pragma once
// The reading rules shared by every operation: when a value counts as given,
// how numbers, integers and dates are read from JSON or text, and how figures
// are rounded and written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace varnio {

// Present and not null, false, 0, "", [] or {}. Non-empty text always counts.
bool is_given(const Json& value);
// Member `key` of `object` is given.
bool is_given(const Json& object, const char* key);

// Text holding a decimal number: optional sign, digits with at most one point
// (at least one digit), optional exponent; white space around allowed.
// nullopt for anything else, including inf/nan and values out of range.
std::optional<double> parse_decimal(std::string_view text);
// Text holding an optional sign and digits, white space around allowed.
std::optional<int64_t> parse_integer(std::string_view text);

// The largest size of any number a record holds: every amount (buy-in,
// cash-out, blinds, expenses, bounties, a ledger entry, the bankroll) and
// the hours lie within -AMOUNT_LIMIT to +AMOUNT_LIMIT. Far beyond what a
// player has, and small enough that a sum over any log stays finite (the
// server's CHECKs "..._within_1e12" hold the same bound). Decimals are not
// limited: what was typed is kept as the number it reads as.
inline constexpr double AMOUNT_LIMIT = 1e12;
// Finite and within AMOUNT_LIMIT either way.
bool within_amount_limit(double number);

// A JSON number unchanged, or text read by parse_decimal. Throws
// ValidationError("<what> must be a number.") otherwise, and
// ValidationError("<what> must lie between -1,000,000,000,000 and
// 1,000,000,000,000.") for a number beyond AMOUNT_LIMIT.
double read_number(const Json& value, const std::string& what);
// A JSON number that is a whole number (12 or 12.0, not 12.5), or text read
// by parse_integer. Throws ValidationError("<what> must be a whole number.")
// otherwise.
int64_t read_integer(const Json& value, const std::string& what);

// Year-month-day: four-digit year 0001-9999, month 1-12 in one or two digits,
// day in one or two digits or a space and one digit; the day must exist.
bool is_date_form(std::string_view text);

// Fails with ValidationError("<what> must not hold a NUL character
// (U+0000).") when `text` holds one: no text column of the server can store
// it, so a record holding one could never sync. Every text of a record
// passes this one check, with this one message.
void refuse_nul(std::string_view text, const std::string& what, const std::string& field = {});

// Removes white space (as str.strip() would for ASCII) from both ends.
std::string_view trim(std::string_view text);

// The text with A-Z as a-z and every other byte as it is, as SQLite's lower()
// leaves a text: the wallets' names are unique ignoring that case.
std::string ascii_lower(std::string text);

// Rounds to `decimals` decimals, nearest to the exact double value, ties to even.
double round_to(double value, int decimals);

// The shortest text that reads back as the same double: plain decimal with at
// least one digit after the point for 0 and 1e-4 <= |x| < 1e16, exponent form
// ("1e+16", "5e-05", "1.5e-07") otherwise.
std::string number_text(double value);

}  // namespace varnio
