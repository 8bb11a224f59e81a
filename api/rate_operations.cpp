// Bridge operations on currencies and rates of exchange: the currency table
// with the player's currency, and the rates the page lists, saves by hand,
// deletes and imports from a CSV file. Reads fail the call; each write
// commits and then nudges sync (the rates are synced records).
#include "api/api.hpp"
#include "api/operations.hpp"
#include "base/currencies.hpp"
#include "base/errors.hpp"
#include "store/player_currency.hpp"
#include "store/rates.hpp"
#include "transfer/rates_csv.hpp"

namespace varnio {

namespace {

// {"player_currency": a code or null, "base": "EUR", "currencies": [{"code",
// "name", "symbol", "minor_units"}] in code order}.
Json get_currencies(const std::string& db_file) {
  Json currencies = Json::array();
  for (const Currency& currency : active_currencies())
    currencies.push_back({{"code", currency.code},
                          {"name", currency.name},
                          {"symbol", currency.symbol},
                          {"minor_units", currency.minor_units}});
  Connection conn = get_conn(db_file);
  std::optional<std::string> player = get_player_currency(conn);
  return Json{{"player_currency", player ? Json(*player) : Json(nullptr)},
              {"base", BASE_CURRENCY},
              {"currencies", std::move(currencies)}};
}

}  // namespace

void register_rate_operations(Api& api) {
  const ApiContext& ctx = api.context();
  using OnFailure = Api::OnFailure;

  api.add("get_currencies", OnFailure::FailCall, {}, [&ctx](const Json&) { return get_currencies(ctx.db_file); });
  api.add("get_rates", OnFailure::FailCall, {"filter", "offset", "limit"},
          [&ctx](const Json& a) { return get_rates(ctx.db_file, a[0], a[1], a[2]); });

  api.add_write("save_rate", {"fields"}, [&ctx](const Json& a) { return ok_result(save_rate(ctx.db_file, a[0])); });
  api.add_write("delete_rate", {"uuid"}, [&ctx](const Json& a) {
    delete_rate(ctx.db_file, a[0]);
    return ok_result();
  });
  // A CSV file of rates (transfer/rates_csv.hpp); nudges only when it wrote.
  api.add("import_rates", OnFailure::ErrorResult, {"path"}, [&ctx](const Json& a) {
    if (!a[0].is_string()) throw ValidationError("The path must be text.");
    Json result = import_rates_csv(ctx.db_file, a[0].get<std::string>());
    if (result.value("added", 0) > 0 || result.value("changed", 0) > 0) ctx.nudge_sync("import");
    return result;
  });
}

}  // namespace varnio
