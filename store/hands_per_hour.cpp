#include "store/hands_per_hour.hpp"

#include <cmath>

#include "base/errors.hpp"
#include "base/values.hpp"
#include "store/settings.hpp"

namespace varnio {

namespace {

bool in_range(double value) { return std::isfinite(value) && value > 0 && value <= MAX_HANDS_PER_HOUR; }
}  // namespace

double read_hands_per_hour(Connection& conn) {
  std::optional<std::string> text = read_setting(conn, setting_key::HANDS_PER_HOUR);
  if (!text || text->empty()) return DEFAULT_HANDS_PER_HOUR;
  std::optional<double> number = parse_decimal(*text);
  if (!number || !in_range(*number)) throw ValidationError("The stored hands per hour is not usable: " + *text);
  return *number;
}

double set_hands_per_hour(const std::string& db_file, const Json& value) {
  // Only a real number: the page converts what the player typed, so text here
  // is a mistake of the caller rather than input to be read.
  if (!value.is_number() || !in_range(value.get<double>()))
    throw ValidationError("Hands per hour must be a number above 0 and at most 1000.");
  double hands = value.get<double>();
  Connection conn = get_conn(db_file);
  write_setting(conn, setting_key::HANDS_PER_HOUR, number_text(hands));
  conn.commit();
  return hands;
}

}  // namespace varnio
