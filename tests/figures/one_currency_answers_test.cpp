// A log that names no currency other than the player's answers every figure
// read byte for byte as it did before currencies existed: with no player's
// currency, with one set while every record is in it (unnamed or named), and
// with rates in the table. And the converted path itself, made to run over
// such a log, gives the same numbers as the plain one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json_stream.hpp"
#include "figures/conversion.hpp"
#include "figures/stats.hpp"
#include "tests/support/add_record.hpp"
#include "tests/support/local_device.hpp"
#include "tests/support/wallet_calls.hpp"

using namespace varnio;
using varnio::testing::add;
using varnio::testing::add_wallet;
using varnio::testing::LocalDevice;

namespace {

void expect_ok(const Json& result) { EXPECT_EQ(result["ok"], true) << result.dump(); }

// A log with a bit of everything the figures read.
void fill(LocalDevice& d) {
  Json added = d.call("add_wallet", Json::array({{{"name", "Casino"}, {"kind", "cash"}, {"currency", "€"}}}));
  expect_ok(added);
  std::string euros = added["wallet"]["uuid"].get<std::string>();
  std::string chips = add_wallet(d, "Site");
  for (int i = 0; i < 60; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "20%02d-%02d-%02d", 22 + i % 3, 1 + i % 12, 1 + (i * 7) % 28);
    Json extra{{"location", i % 4 ? "Aria" : "Home"}, {"game", i % 3 ? "NLH" : "PLO"}, {"tags", i % 5 ? "a" : "a,b"}};
    if (i % 2) extra["hours"] = 0.5 + i % 5;
    if (i % 3) extra["big_blind"] = 1 + i % 2;
    if (i % 7 == 0) extra["expenses"] = 12.5;
    if (i % 6 == 0) extra["start_time"] = "21:30";
    if (i % 4 == 1) extra["wallet"] = i % 8 == 1 ? euros : chips;
    const char* type = i % 5 == 0 ? "Tournament" : "Cash";
    if (i % 5 == 0) extra.erase("big_blind");
    add(d, type, 100 + i % 9 * 0.1, (i * 37) % 260 + 0.3, date, extra);
  }
  expect_ok(d.call("add_ledger_entry",
                   Json::array({{{"kind", "deposit"}, {"amount", 1000.1}, {"date", "2022-01-02"}, {"wallet", euros}}})));
  expect_ok(d.call("add_ledger_entry", Json::array({{{"kind", "transfer"}, {"amount", 300.2}, {"date", "2023-05-02"},
                                                     {"wallet", euros}, {"to_wallet", chips}}})));
  expect_ok(d.call("add_ledger_entry",
                   Json::array({{{"kind", "withdrawal"}, {"amount", 50.3}, {"date", "2024-03-04"}, {"wallet", chips}}})));
  expect_ok(d.call("set_default_wallet", Json::array({chips})));
  expect_ok(d.call("set_bankroll", Json::array({2500})));
}

// Every figure read, each answer as the text the page receives.
std::vector<std::string> answers(LocalDevice& d) {
  const Json filters[] = {nullptr, Json{{"type", "Cash"}},
                          Json{{"start_date", "2023-02-01"}, {"end_date", "2023-11-30"}, {"location", "Aria"}}};
  std::vector<std::string> out;
  for (const Json& filter : filters) {
    Json args = Json::array({filter});
    for (const char* read : {"get_figures", "get_location_figures", "get_insights"})
      out.push_back(std::string(read) + " " + d.call(read, args).dump());
    std::string streamed;
    JsonStream stream([&](std::string_view piece) { streamed.append(piece); });
    write_stats(d.db_file, filter, stream);
    stream.flush();
    out.push_back("write_stats " + streamed);
    out.push_back("get_stats " + get_stats(d.db_file, filter).dump());
    out.push_back("get_chart_series " + d.call("get_chart_series", Json::array({filter, 7})).dump());
    out.push_back("get_year_summary " + d.call("get_year_summary", Json::array({2023, filter})).dump());
    Json period = filter.is_object() ? filter : Json::object();
    period["start_date"] = "2023-01-01";
    period["end_date"] = "2023-06-30";
    for (const char* against : {"previous", "last_year"})
      out.push_back("get_period_comparison " +
                    d.call("get_period_comparison", Json::array({period, against})).dump());
  }
  for (const Json& as_of : {Json(nullptr), Json("2023-06-01")})
    out.push_back("get_balances " + d.call("get_balances", Json::array({as_of})).dump());
  for (const Json& wallet : d.call("get_wallets")["wallets"])
    out.push_back("get_balance_series " + d.call("get_balance_series", Json::array({wallet["uuid"], 5})).dump());
  out.push_back("get_balance_series " + d.call("get_balance_series", Json::array({nullptr, 5})).dump());
  return out;
}

}  // namespace

TEST(OneCurrencyAnswers, AreTodaysByteForByte) {
  LocalDevice d;
  fill(d);
  const std::vector<std::string> today = answers(d);

  // The player's currency set; the records unnamed, so in it; rates that no record needs.
  expect_ok(d.call("set_player_currency", Json::array({"EUR"})));
  expect_ok(d.call("save_rate", Json::array({{{"date", "2023-01-02"}, {"currency", "USD"}, {"rate", 1.07}}})));
  EXPECT_EQ(answers(d), today);

  // Every record named in the player's currency.
  {
    Connection conn = get_conn(d.db_file);
    conn.exec("UPDATE sessions SET currency='EUR'");
    conn.commit();
  }
  EXPECT_EQ(answers(d), today);
}

TEST(OneCurrencyAnswers, TheConvertedPathGivesThePlainNumbers) {
  LocalDevice d;
  fill(d);
  const std::vector<std::string> today = answers(d);
  set_conversion_always_active(true);
  std::vector<std::string> converted = answers(d);
  set_conversion_always_active(false);
  // The members only the converted path adds are taken out; everything else
  // must be the same text.
  auto without_added = [](std::string line) {
    size_t space = line.find(' ');
    Json answer = Json::parse(line.substr(space + 1));
    answer.erase("by_currency");
    for (const char* member : {"currency", "exchange_result"}) answer.erase(member);
    if (line.rfind("get_balances", 0) == 0) {
      auto strip = [](Json& wallet) {
        for (const char* member : {"currency_code", "in_player_currency", "unrealised"}) wallet.erase(member);
      };
      for (Json& wallet : answer["wallets"]) strip(wallet);
      strip(answer["unassigned"]);
    }
    return line.substr(0, space) + " " + answer.dump();
  };
  ASSERT_EQ(converted.size(), today.size());
  for (size_t i = 0; i < today.size(); ++i) EXPECT_EQ(without_added(converted[i]), without_added(today[i]));
}
