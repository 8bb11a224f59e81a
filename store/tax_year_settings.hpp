#pragma once
// The player's choices for the tax year in the year summary: the least
// single win that counts as a large win (none: the list is off), and the rule
// by which losses are set against winnings in the estimate. Kept in the
// settings table under large_win_threshold and loss_rule; what each rule
// does: docs/reports.md.
#include <optional>
#include <span>
#include <string>

#include "base/json.hpp"
#include "store/db.hpp"

namespace varnio {

struct LossRule {
  const char* key;    // the stored and the bridge's name
  const char* label;  // the player's words
  // The share of the losses set against the winnings (never more than the
  // winnings), from `first_year` on; before it, `earlier_share`.
  double share;
  int64_t first_year;
  double earlier_share;
};

// The rules in the order the page offers them; the first is the default.
std::span<const LossRule> loss_rules();
const LossRule* find_loss_rule(const std::string& key);

struct TaxYearSettings {
  std::optional<double> large_win_threshold;  // above 0
  const LossRule* loss_rule = nullptr;        // never null once read
};

// The stored settings; a stored value the rules no longer take reads as the default.
TaxYearSettings read_tax_year_settings(Connection& conn);

// {"large_win_threshold": a number or null, "loss_rule": key, "loss_rules": [{key, label}]}.
Json get_tax_year_settings(const std::string& db_file);
// Sets the members `changes` holds: large_win_threshold (a number above 0 or
// text holding one; null or "" turns the list off) and loss_rule (a key).
// Throws ValidationError naming the member; writes nothing then.
void set_tax_year_settings(const std::string& db_file, const Json& changes);

}  // namespace varnio
