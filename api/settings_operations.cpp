// Bridge operations on the settings kept on this computer only: the hand-set
// bankroll, the pace behind bb/100 and the player's currency. Nothing here syncs.
#include "api/api.hpp"
#include "api/operations.hpp"
#include "store/bankroll.hpp"
#include "store/hands_per_hour.hpp"
#include "store/player_currency.hpp"

namespace varnio {

void register_settings_operations(Api& api) {
  const ApiContext& ctx = api.context();
  api.add("get_settings", Api::OnFailure::FailCall, {}, [&ctx](const Json&) { return bankroll_settings(ctx.db_file); });
  api.add("set_bankroll", Api::OnFailure::ErrorResult, {"amount"}, [&ctx](const Json& a) {
    double stored = set_bankroll(ctx.db_file, a[0]);
    return ok_result({{"bankroll", stored}});
  });
  api.add("set_hands_per_hour", Api::OnFailure::ErrorResult, {"hands_per_hour"}, [&ctx](const Json& a) {
    double stored = set_hands_per_hour(ctx.db_file, a[0]);
    return ok_result({{"hands_per_hour", stored}});
  });
  // A code of the currency table, or null / "" to unset it (no conversion).
  api.add("set_player_currency", Api::OnFailure::ErrorResult, {"code"}, [&ctx](const Json& a) {
    std::optional<std::string> stored = set_player_currency(ctx.db_file, a[0]);
    return ok_result({{"player_currency", stored ? Json(*stored) : Json(nullptr)}});
  });
}

}  // namespace varnio
