#include "store/tax_year_settings.hpp"

#include <cmath>
#include <iterator>

#include "base/errors.hpp"
#include "base/values.hpp"
#include "store/settings.hpp"

namespace varnio {

namespace {
// The US rule from tax year 2026: 90 % of the losses, up to the winnings;
// before 2026 the whole of the losses, up to the winnings.
constexpr LossRule LOSS_RULES[] = {
    {"none", "Losses not set against winnings", 0.0, 0, 0.0},
    {"up_to_winnings", "Losses up to the winnings", 1.0, 0, 1.0},
    {"us_90_percent", "90 % of losses up to the winnings (US, tax years from 2026)", 0.9, 2026, 1.0},
};
constexpr double MAX_THRESHOLD = 1e12;  // the largest amount a record may hold

// Null or an empty text: no threshold, the list is off.
std::optional<double> read_threshold(const Json& value) {
  if (value.is_null() || (value.is_string() && trim(value.get_ref<const std::string&>()).empty()))
    return std::nullopt;
  std::optional<double> threshold = value.is_number()   ? std::optional<double>(value.get<double>())
                                    : value.is_string() ? parse_decimal(trim(value.get_ref<const std::string&>()))
                                                        : std::nullopt;
  if (!threshold || !std::isfinite(*threshold) || *threshold <= 0 || *threshold > MAX_THRESHOLD)
    throw ValidationError("The large-win threshold must be an amount above 0.", "large_win_threshold",
                          threshold ? error_code::BELOW_MIN : error_code::NOT_A_NUMBER);
  return threshold;
}
}  // namespace

std::span<const LossRule> loss_rules() { return LOSS_RULES; }

const LossRule* find_loss_rule(const std::string& key) {
  for (const LossRule& rule : LOSS_RULES)
    if (key == rule.key) return &rule;
  return nullptr;
}

TaxYearSettings read_tax_year_settings(Connection& conn) {
  TaxYearSettings settings;
  settings.loss_rule = &LOSS_RULES[0];
  if (auto stored = read_setting(conn, setting_key::LOSS_RULE))
    if (const LossRule* rule = find_loss_rule(*stored)) settings.loss_rule = rule;
  if (auto stored = read_setting(conn, setting_key::LARGE_WIN_THRESHOLD)) {
    auto threshold = parse_decimal(*stored);
    if (threshold && std::isfinite(*threshold) && *threshold > 0) settings.large_win_threshold = threshold;
  }
  return settings;
}

Json get_tax_year_settings(const std::string& db_file) {
  Connection conn = get_conn(db_file);
  TaxYearSettings settings = read_tax_year_settings(conn);
  Json rules = Json::array();
  for (const LossRule& rule : LOSS_RULES) rules.push_back(Json{{"key", rule.key}, {"label", rule.label}});
  Json out = Json::object();
  out["large_win_threshold"] = settings.large_win_threshold ? Json(*settings.large_win_threshold) : Json(nullptr);
  out["loss_rule"] = settings.loss_rule->key;
  out["loss_rules"] = std::move(rules);
  return out;
}

void set_tax_year_settings(const std::string& db_file, const Json& changes) {
  if (!changes.is_object()) throw ValidationError("The tax-year settings must be an object.");
  std::optional<std::optional<double>> threshold;
  const LossRule* rule = nullptr;
  if (changes.contains("large_win_threshold")) threshold = read_threshold(changes.at("large_win_threshold"));
  if (changes.contains("loss_rule")) {
    const Json& key = changes.at("loss_rule");
    rule = key.is_string() ? find_loss_rule(key.get<std::string>()) : nullptr;
    if (!rule) throw ValidationError("The loss rule must be one of the rules offered.", "loss_rule", error_code::NOT_TEXT);
  }
  Connection conn = get_conn(db_file);
  if (threshold) {
    if (*threshold) write_setting(conn, setting_key::LARGE_WIN_THRESHOLD, number_text(**threshold));
    else remove_setting(conn, setting_key::LARGE_WIN_THRESHOLD);
  }
  if (rule) write_setting(conn, setting_key::LOSS_RULE, rule->key);
  conn.commit();
}

}  // namespace varnio
