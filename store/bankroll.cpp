#include "store/bankroll.hpp"

#include "base/clock.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"
#include "store/db.hpp"
#include "store/settings.hpp"

namespace varnio {

std::optional<double> stored_bankroll(Connection& conn) {
  std::optional<std::string> text = read_setting(conn, setting_key::BANKROLL);
  if (!text || text->empty()) return std::nullopt;
  std::optional<double> number = parse_decimal(*text);
  if (!number) throw ValidationError("The stored bankroll is not a number: " + *text);
  return number;
}

Json bankroll_settings(const std::string& db_file) {
  Connection conn = get_conn(db_file);
  std::optional<double> bankroll = stored_bankroll(conn);
  std::optional<std::string> updated = read_setting(conn, setting_key::BANKROLL_UPDATED);
  return Json{{"bankroll", bankroll ? Json(*bankroll) : Json(nullptr)},
              {"bankroll_updated", updated ? Json(*updated) : Json(nullptr)}};
}

double set_bankroll(const std::string& db_file, const Json& value) {
  double amount = read_number(value, "Bankroll");
  if (amount < 0) throw ValidationError(NEGATIVE_BANKROLL);
  if (amount == 0) amount = 0.0;  // -0.0 is stored as 0.0
  Connection conn = get_conn(db_file);
  write_setting(conn, setting_key::BANKROLL, number_text(amount));
  write_setting(conn, setting_key::BANKROLL_UPDATED, local_date_today());
  conn.commit();
  return amount;
}

}  // namespace varnio
