#include "store/stakes_label.hpp"

#include <charconv>
#include <cmath>

#include "base/values.hpp"
#include "store/db.hpp"

namespace varnio {

namespace {

constexpr int MAX_STAKES_LISTED = 100;

std::optional<double> read_stake_amount(std::string_view text) {
  double value = 0;
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::string stake_amount(double amount) {
  if (amount == std::floor(amount) && std::fabs(amount) < 1e15) return std::to_string(static_cast<int64_t>(amount));
  return number_text(amount);
}

std::string stakes_label(const StakesKey& stakes) {
  return stakes.small_blind ? stake_amount(*stakes.small_blind) + "/" + stake_amount(stakes.big_blind)
                            : stake_amount(stakes.big_blind);
}

std::optional<StakesKey> read_stakes_label(std::string_view text) {
  text = trim(text);
  const size_t slash = text.find('/');
  StakesKey stakes;
  if (slash == std::string_view::npos) {
    auto big_blind = read_stake_amount(text);
    if (!big_blind) return std::nullopt;
    stakes.big_blind = *big_blind;
    return stakes;
  }
  stakes.small_blind = read_stake_amount(text.substr(0, slash));
  auto big_blind = read_stake_amount(text.substr(slash + 1));
  if (!stakes.small_blind || !big_blind) return std::nullopt;
  stakes.big_blind = *big_blind;
  return stakes;
}

Json get_stakes(const std::string& db_file) {
  Connection conn = get_conn(db_file);
  Statement query = conn.prepare(
      "SELECT small_blind, big_blind FROM sessions WHERE deleted=0 AND type='Cash' AND big_blind > 0 "
      "GROUP BY small_blind, big_blind ORDER BY COUNT(*) DESC, big_blind, small_blind LIMIT ?");
  query.bind(1, MAX_STAKES_LISTED);
  Json stakes = Json::array();
  while (query.step()) {
    StakesKey key;
    if (!query.is_null(0)) key.small_blind = query.real(0);
    key.big_blind = query.real(1);
    stakes.push_back(stakes_label(key));
  }
  return stakes;
}

}  // namespace varnio
