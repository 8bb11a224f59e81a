#pragma once
// The currencies a record, a wallet or the player may be in: the active codes
// of ISO 4217 that circulate as money, with the player's name for each, the
// sign shown beside an amount and the number of minor units (decimals a
// price is written with: JPY 0, USD 2, KWD 3). Fund codes (BOV, CHE, USN...),
// precious metals (XAU...), the IMF's unit (XDR) and the testing codes are
// not money a player holds and are left out, as are replaced currencies
// (HRK, ANG, SLL, ZWL...).
//
// Also the readings of a currency written beside an amount or as a wallet's
// label: a code in any letter case ("eur"), or a sign that names one currency
// alone ("€", "£", "US$"). A "$" alone names none: a dollar or a peso.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace varnio {

struct Currency {
  std::string_view code;    // three capital letters: "EUR"
  std::string_view name;    // "Euro"
  std::string_view symbol;  // shown beside an amount: "€", "CA$"; the code where no sign is in common use
  int minor_units;          // decimals of a written price
};

// The base of the rates table: every rate is units of a currency per one euro,
// as the European Central Bank publishes them; the euro's own rate is 1.
inline constexpr std::string_view BASE_CURRENCY = "EUR";

// The table, ordered by code.
std::span<const Currency> active_currencies();
// The table's row of `code` (exactly three capital letters), or nullptr.
const Currency* find_currency(std::string_view code);

// The code a currency written as `text` stands for: a code of the table in
// any letter case, or a sign naming one currency alone; white space around
// is ignored. Nothing for anything else ("$", "kr", "chips").
std::optional<std::string> currency_code_of(std::string_view text);

// A wallet's effective currency: its label read by currency_code_of; nothing
// (the wallet counts in the player's currency) for a label that reads as
// none. The label itself stays as the player wrote it.
std::optional<std::string> wallet_currency_code(std::string_view label);

// The currencies named "... Dollar": what a "$" alone may stand for when the
// player's own currency is one of them (is_dollar), and the choices offered
// when it is not.
bool is_dollar(const Currency& currency);
std::span<const Currency* const> dollar_currencies();

}  // namespace varnio
