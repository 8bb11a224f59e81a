// Every money figure of a log in four currencies against arithmetic done by
// hand. The player counts in euros; rates are per euro:
//   USD 1.25 from 2024-01-01, 1.10 from 2024-02-01; JPY 160 and GBP 0.80
//   from 2024-01-01; no rate of CHF at all.
// Sessions (profit in its own currency -> in euros):
//   S1 2024-01-10 cash, no currency (euros), 100 -> 170, 2 h, bb 2, Home:  +70       (35 bb)
//   S2 2024-01-15 cash, USD, 200 -> 325, 4 h, bb 1, Site, wallet Online:  +125 / 1.25 = +100 (125 bb)
//   S3 2024-02-05 tournament, USD, 110 -> 0, Site, wallet Online:        -110 / 1.10 = -100
//   S4 2024-02-10 cash, JPY, 24000 -> 0, 2 h, Tokyo, wallet Online:      -24000 / 160 = -150
//      (the JPY rate is 40 days old: stale, still counted)
//   S5 2024-02-12 cash, CHF, 100 -> 300, 1 h:                            no rate, left out
// Counted: 4 sessions, +70 +100 -100 -150 = -80; running 70, 170, 70, -80.
// Ledger: Online counts in USD, Cash box ("€") in EUR.
//   E1 2024-01-02 deposit 500 USD into Online         worth 500 / 1.25 = 400
//   E2 2024-02-02 transfer 250 USD Online -> Cash box, 200 EUR received;
//      sent worth 250 / 1.10 = 227.2727..., exchange result 200 - 227.2727 = -27.27
//   S4 counts in Online at JPY -> USD through the euro: -24000 × 1.10 / 160 = -165 USD.
//   Online:   500 - 250 + 125 - 110 - 165 = 100 USD; at the latest 1.10: 90.9091;
//             on their days: 400 - 227.2727 + 100 - 100 - 150 = 22.7273; unrealised 68.18.
//   Cash box: 200 EUR, unrealised 0.  Unassigned: S1, 70.  Total 90.9091 + 200 + 70 = 360.91.
#include <gtest/gtest.h>

#include "base/result.hpp"
#include "base/values.hpp"
#include "tests/support/add_record.hpp"
#include "tests/support/local_device.hpp"
#include "tests/support/wallet_calls.hpp"

using namespace varnio;
using varnio::testing::add;
using varnio::testing::LocalDevice;
using varnio::testing::wallet_in;

namespace {

struct Fixture {
  LocalDevice d;
  std::string online, cash_box;

  Fixture() {
    EXPECT_EQ(d.call("set_player_currency", Json::array({"EUR"}))["ok"], true);
    for (auto [date, currency, rate] : {std::tuple{"2024-01-01", "USD", 1.25}, {"2024-02-01", "USD", 1.10},
                                        {"2024-01-01", "JPY", 160.0}, {"2024-01-01", "GBP", 0.80}}) {
      Json saved = d.call("save_rate", Json::array({{{"date", date}, {"currency", currency}, {"rate", rate}}}));
      EXPECT_EQ(saved["ok"], true) << saved.dump();
    }
    online = wallet("Online", "online", "USD");
    cash_box = wallet("Cash box", "cash", "€");
    add(d, "Cash", 100, 170, "2024-01-10", {{"hours", 2}, {"big_blind", 2}, {"location", "Home"}});
    add(d, "Cash", 200, 325, "2024-01-15",
        {{"hours", 4}, {"big_blind", 1}, {"location", "Site"}, {"currency", "USD"}, {"wallet", online}});
    add(d, "Tournament", 110, 0, "2024-02-05", {{"location", "Site"}, {"currency", "USD"}, {"wallet", online}});
    add(d, "Cash", 24000, 0, "2024-02-10", {{"hours", 2}, {"location", "Tokyo"}, {"currency", "JPY"}, {"wallet", online}});
    add(d, "Cash", 100, 300, "2024-02-12", {{"hours", 1}, {"currency", "CHF"}});
    entry({{"kind", "deposit"}, {"amount", 500}, {"date", "2024-01-02"}, {"wallet", online}});
    entry({{"kind", "transfer"}, {"amount", 250}, {"date", "2024-02-02"}, {"wallet", online}, {"to_wallet", cash_box},
           {"received_amount", 200}});
  }
  std::string wallet(const char* name, const char* kind, const char* currency) {
    Json result = d.call("add_wallet", Json::array({{{"name", name}, {"kind", kind}, {"currency", currency}}}));
    EXPECT_EQ(result["ok"], true) << result.dump();
    return result["wallet"]["uuid"].get<std::string>();
  }
  void entry(Json fields) {
    Json result = d.call("add_ledger_entry", Json::array({fields}));
    EXPECT_EQ(result["ok"], true) << result.dump();
  }
};

const Json LEFT_OUT = Json::parse(R"([{"currency":"CHF","records":1,"first_date":"2024-02-12"}])");
const Json STALE = Json::parse(R"([{"currency":"JPY","rate_date":"2024-01-01","records":1}])");

}  // namespace

TEST(CurrencyFigures, StatsChartAndLocationsByHand) {
  Fixture f;
  Json stats = f.d.call("get_stats", Json::array({nullptr}));
  struct Case {
    const char* member;
    Json expected;
  } cases[] = {
      {"total_sessions", 4},
      {"total_profit", -80.0},
      {"cash_count", 3},
      {"cash_profit", 20.0},
      {"cash_hourly", 2.5},  // 20 over 8 hours
      {"bb100", 106.7},      // (35 + 125) bb in their own units over 6 h × 25 hands / 100
      {"tourn_count", 1},
      {"tourn_profit", -100.0},
      {"tourn_roi", -100.0},
      {"tourn_avg_buyin", 100.0},
      {"win_count", 2},
      {"cumulative", Json::array({70.0, 170.0, 70.0, -80.0})},
      {"best_session", Json{{"profit", 100.0}, {"date", "2024-01-15"}, {"location", "Site"}}},
      {"worst_session", Json{{"profit", -150.0}, {"date", "2024-02-10"}, {"location", "Tokyo"}}},
      {"locations", Json::array({"Home", "Site", "Tokyo"})},
      {"left_out", LEFT_OUT},
      {"stale_rates", STALE},
  };
  for (const Case& c : cases) EXPECT_EQ(stats[c.member], c.expected) << c.member;
  // The chart's amounts are converted too: S2 bought in for 200 USD = 160 euros.
  EXPECT_EQ(stats["chart_meta"][1],
            Json::parse(R"({"profit":100.0,"date":"2024-01-15","location":"Site","cash_out":260.0,"buy_in":160.0})"));
  EXPECT_EQ(stats["location_stats"], Json::parse(R"([{"name":"Home","count":1,"profit":70.0,"wins":1},
      {"name":"Site","count":2,"profit":0.0,"wins":1},{"name":"Tokyo","count":1,"profit":-150.0,"wins":0}])"));

  Json figures = f.d.call("get_figures", Json::array({nullptr}));
  EXPECT_EQ(figures["net"], -80.0);
  EXPECT_EQ(figures["left_out"], LEFT_OUT);

  Json series = f.d.call("get_chart_series", Json::array({nullptr, 100}));
  EXPECT_EQ(series["count"], 4);
  Json running = Json::array();
  for (const Json& p : series["points"]) running.push_back(p["running"]);
  EXPECT_EQ(running, Json::array({70.0, 170.0, 70.0, -80.0}));
  EXPECT_EQ(series["left_out"], LEFT_OUT);
}

TEST(CurrencyFigures, InsightsAndTheBreakdownByCurrencyByHand) {
  Fixture f;
  Json insights = f.d.call("get_insights", Json::array({nullptr}));
  EXPECT_EQ(insights["cash"]["hourly"], 2.5);
  EXPECT_EQ(insights["cash"]["hours"], 8.0);
  EXPECT_EQ(insights["drawdown"]["max"], 250.0);  // from 170 down to -80
  EXPECT_EQ(insights["drawdown"]["peak_date"], "2024-01-15");
  EXPECT_EQ(insights["drawdown"]["trough_date"], "2024-02-10");
  EXPECT_EQ(insights["top_wins"][0]["profit"], 100.0);
  EXPECT_EQ(insights["top_losses"][0]["profit"], -150.0);
  // Stakes keep their own units: 125 bb over 4 h at big blind 1.
  EXPECT_EQ(insights["by_stake"][0]["key"], 1.0);
  EXPECT_EQ(insights["by_stake"][0]["profit"], 100.0);
  EXPECT_EQ(insights["by_stake"][0]["bb100"], 125.0);
  EXPECT_EQ(insights["by_month"], Json::parse(R"([
      {"key":"2024-01","sessions":2,"profit":170.0,"hours":6.0,"hourly":28.33,"wins":2},
      {"key":"2024-02","sessions":2,"profit":-250.0,"hours":2.0,"hourly":-75.0,"wins":0}])"));
  // The risk of ruin reckons with the ledger's total in euros.
  EXPECT_EQ(insights["bankroll_used"]["amount"], 360.91);
  EXPECT_EQ(insights["by_currency"], Json::parse(R"([
      {"currency":"CHF","sessions":1,"native_profit":200.0,"native_expenses":0.0,"profit":0.0,"expenses":0.0,"left_out":1},
      {"currency":"EUR","sessions":1,"native_profit":70.0,"native_expenses":0.0,"profit":70.0,"expenses":0.0,"left_out":0},
      {"currency":"JPY","sessions":1,"native_profit":-24000.0,"native_expenses":0.0,"profit":-150.0,"expenses":0.0,"left_out":0},
      {"currency":"USD","sessions":2,"native_profit":15.0,"native_expenses":0.0,"profit":0.0,"expenses":0.0,"left_out":0}])"));
  EXPECT_EQ(insights["left_out"], LEFT_OUT);
  EXPECT_EQ(insights["stale_rates"], STALE);
}

TEST(CurrencyFigures, PeriodsAndTheYearSummaryByHand) {
  Fixture f;
  Json compared = f.d.call("get_period_comparison",
                           Json::array({{{"start_date", "2024-02-01"}, {"end_date", "2024-02-29"}}, "previous"}));
  EXPECT_EQ(compared["current"]["sessions"], 2);
  EXPECT_EQ(compared["current"]["profit"], -250.0);
  EXPECT_EQ(compared["current"]["roi"], -100.0);
  EXPECT_EQ(compared["current"]["left_out"], LEFT_OUT);
  EXPECT_EQ(compared["current"]["stale_rates"], STALE);
  EXPECT_EQ(compared["earlier"]["profit"], 170.0);
  EXPECT_FALSE(compared["earlier"].contains("left_out"));
  EXPECT_EQ(compared["deltas"]["profit"], -420.0);

  Json year = f.d.call("get_year_summary", Json::array({2024, nullptr}));
  EXPECT_EQ(year["sessions"], 4);
  EXPECT_EQ(year["gross_winnings"], 170.0);
  EXPECT_EQ(year["gross_losses"], -250.0);
  EXPECT_EQ(year["net"], -80.0);
  EXPECT_EQ(year["tournaments"]["buy_ins"], 100.0);
  EXPECT_EQ(year["tournaments"]["roi"], -100.0);
  EXPECT_EQ(year["biggest_loss"]["profit"], -150.0);
  EXPECT_EQ(year["left_out"], LEFT_OUT);
}

TEST(CurrencyFigures, WalletsInTheirOwnCurrencyAndThePlayersByHand) {
  Fixture f;
  Json balances = f.d.call("get_balances", Json::array({nullptr}));
  const Json& online = wallet_in(balances, f.online);
  EXPECT_EQ(online["currency_code"], "USD");
  EXPECT_EQ(online["balance"], 100.0);
  EXPECT_EQ(online["transfers_out"], 250.0);
  EXPECT_EQ(online["sessions"], -150.0);  // 125 - 110 - 165, the yen at 1.10 / 160
  EXPECT_EQ(online["in_player_currency"], 90.91);
  EXPECT_EQ(online["unrealised"], 68.18);
  const Json& cash_box = wallet_in(balances, f.cash_box);
  EXPECT_EQ(cash_box["currency_code"], "EUR");
  EXPECT_EQ(cash_box["transfers_in"], 200.0);
  EXPECT_EQ(cash_box["in_player_currency"], 200.0);
  EXPECT_EQ(cash_box["unrealised"], 0.0);
  EXPECT_EQ(balances["unassigned"]["balance"], 70.0);
  EXPECT_EQ(balances["total"], 360.91);
  EXPECT_EQ(balances["exchange_result"], -27.27);
  EXPECT_EQ(balances["left_out"], LEFT_OUT);
  EXPECT_EQ(balances["stale_rates"], STALE);

  // Before the transfer and the yen session: the dollar at 1.25.
  Json january = f.d.call("get_balances", Json::array({"2024-01-31"}));
  EXPECT_EQ(wallet_in(january, f.online)["balance"], 625.0);
  EXPECT_EQ(wallet_in(january, f.online)["in_player_currency"], 500.0);
  EXPECT_EQ(wallet_in(january, f.online)["unrealised"], 0.0);
  EXPECT_EQ(january["exchange_result"], 0.0);

  // The total moves by each amount's worth on its day; the transfer by its exchange result.
  Json total = f.d.call("get_balance_series", Json::array({nullptr, 100}));
  Json running = Json::array();
  for (const Json& p : total["points"]) running.push_back(p["balance"]);
  EXPECT_EQ(running, Json::array({400.0, 470.0, 570.0, 542.73, 442.73, 292.73}));
  // One wallet's series is in its own currency.
  Json one = f.d.call("get_balance_series", Json::array({f.online, 100}));
  running = Json::array();
  for (const Json& p : one["points"]) running.push_back(p["balance"]);
  EXPECT_EQ(running, Json::array({500.0, 625.0, 375.0, 265.0, 100.0}));
}

TEST(CurrencyFigures, AddingTheMissingRateBringsTheRecordIn) {
  Fixture f;
  // 1 euro = 0.95 francs: S5's +200 francs are 210.53 euros.
  EXPECT_EQ(f.d.call("save_rate", Json::array({{{"date", "2024-02-01"}, {"currency", "CHF"}, {"rate", 0.95}}}))["ok"],
            true);
  Json stats = f.d.call("get_stats", Json::array({nullptr}));
  EXPECT_EQ(stats["total_sessions"], 5);
  EXPECT_EQ(stats["total_profit"], round_to(-80 + 200 / 0.95, 2));
  EXPECT_FALSE(stats.contains("left_out"));
  EXPECT_EQ(stats["stale_rates"], STALE);
}

TEST(CurrencyFigures, ATransferWithoutTheAmountReceivedMovesAtTheDaysRate) {
  LocalDevice d;
  ASSERT_EQ(d.call("set_player_currency", Json::array({"EUR"}))["ok"], true);
  ASSERT_EQ(d.call("save_rate", Json::array({{{"date", "2024-01-01"}, {"currency", "USD"}, {"rate", 1.25}}}))["ok"], true);
  auto wallet = [&](const char* name, const char* currency) {
    Json result = d.call("add_wallet", Json::array({{{"name", name}, {"kind", "online"}, {"currency", currency}}}));
    EXPECT_EQ(result["ok"], true) << result.dump();
    return result["wallet"]["uuid"].get<std::string>();
  };
  std::string dollars = wallet("Dollars", "USD"), euros = wallet("Euros", "EUR");
  for (Json fields : {Json{{"kind", "deposit"}, {"amount", 100}, {"date", "2024-01-02"}, {"wallet", dollars}},
                      Json{{"kind", "transfer"}, {"amount", 50}, {"date", "2024-01-03"}, {"wallet", dollars},
                           {"to_wallet", euros}}})
    ASSERT_EQ(d.call("add_ledger_entry", Json::array({fields}))["ok"], true);
  // 50 dollars at 1.25 arrive as 40 euros: no exchange result, nothing unrealised.
  Json balances = d.call("get_balances", Json::array({nullptr}));
  EXPECT_EQ(wallet_in(balances, dollars)["balance"], 50.0);
  EXPECT_EQ(wallet_in(balances, dollars)["in_player_currency"], 40.0);
  EXPECT_EQ(wallet_in(balances, euros)["transfers_in"], 40.0);
  EXPECT_EQ(balances["total"], 80.0);
  EXPECT_EQ(balances["exchange_result"], 0.0);
  EXPECT_EQ(wallet_in(balances, dollars)["unrealised"], 0.0);
  EXPECT_FALSE(wallet_in(balances, dollars).contains("currency_label_unread"));

  // A label that names no currency counts in the player's, and says so:
  // 30 "chips" are 30 euros, the total 80 + 30.
  std::string chips = wallet("Chips", "chips");
  ASSERT_EQ(d.call("add_ledger_entry", Json::array({{{"kind", "deposit"}, {"amount", 30}, {"date", "2024-01-04"},
                                                    {"wallet", chips}}}))["ok"],
            true);
  balances = d.call("get_balances", Json::array({nullptr}));
  EXPECT_EQ(wallet_in(balances, chips)["currency_code"], "EUR");
  EXPECT_EQ(wallet_in(balances, chips)["currency_label_unread"], true);
  EXPECT_EQ(wallet_in(balances, chips)["in_player_currency"], 30.0);
  EXPECT_EQ(balances["total"], 110.0);
}
