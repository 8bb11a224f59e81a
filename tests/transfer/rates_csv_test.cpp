// Rates from CSV files: the European Central Bank's history layout and a
// plain date,currency,rate list, told apart by the header; "N/A" cells and
// the bank's trailing empty column; codes the table lacks left out and
// named; one transaction, and a second import of the same rates changes
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"

namespace varnio {
namespace {

using testing::LocalDevice;
using testing::write_bytes;

std::string fixture(const char* name) {
  return (std::filesystem::path(VARNIO_SOURCE_DIR) / "tests/fixtures/csv" / name).string();
}

Json all_rates(LocalDevice& d) { return d.call("get_rates", Json::array({nullptr, 0, 1000})); }

// "date currency rate" of each listed rate, newest first.
std::vector<std::string> listed(LocalDevice& d) {
  std::vector<std::string> lines;
  const Json rates = all_rates(d);
  for (const Json& rate : rates["rates"])
    lines.push_back(rate["date"].get<std::string>() + " " + rate["currency"].get<std::string>() + " " +
                    rate["rate"].dump());
  return lines;
}

// The rows of `rates` as stored, stamps included.
std::string stored_rates(const std::string& db_file) {
  Connection conn(db_file);
  Statement rows = conn.prepare("SELECT uuid, date, currency, rate, updated_at, deleted FROM rates ORDER BY uuid");
  std::string text;
  while (rows.step())
    for (int i = 0; i < 6; ++i) text += rows.json(i).dump() + (i == 5 ? "\n" : " ");
  return text;
}

TEST(RatesCsv, TheBanksHistoryIsReadDayByDayWithoutItsEmptyCellsAndOldCurrencies) {
  LocalDevice d;
  Json result = d.call("import_rates", Json::array({fixture("ecb_rates_history.csv")}));
  EXPECT_EQ(result, (Json{{"ok", true},
                          {"layout", "ecb"},
                          {"added", 11},
                          {"changed", 0},
                          {"unchanged", 0},
                          {"skipped", 0},
                          {"errors", Json::array()},
                          {"currencies_skipped", Json::array({"CYP"})}}));
  EXPECT_EQ(listed(d), (std::vector<std::string>{
                           "2024-03-04 GBP 0.8571", "2024-03-04 JPY 162.7", "2024-03-04 USD 1.085",
                           "2024-03-01 GBP 0.856", "2024-03-01 JPY 162.22", "2024-03-01 USD 1.0826",
                           "2024-02-29 JPY 162.45", "2024-02-29 USD 1.0813",  // GBP: N/A that day
                           "2008-01-02 GBP 0.74745", "2008-01-02 JPY 164.87", "2008-01-02 USD 1.4708"}));
  EXPECT_EQ(d.nudges, 1);

  // The same file again: every rate is known, nothing is written.
  const std::string before = stored_rates(d.db_file);
  result = d.call("import_rates", Json::array({fixture("ecb_rates_history.csv")}));
  EXPECT_EQ(result["added"], 0);
  EXPECT_EQ(result["changed"], 0);
  EXPECT_EQ(result["unchanged"], 11);
  EXPECT_EQ(stored_rates(d.db_file), before);
  EXPECT_EQ(d.nudges, 1) << "an import that wrote nothing asks for no sync";
}

TEST(RatesCsv, APlainListGivesRatesPerEuroAndNamesTheRowsItRefuses) {
  LocalDevice d;
  ASSERT_EQ(d.call("save_rate", Json::array({{{"date", "2024-03-01"}, {"currency", "USD"}, {"rate", 1.08}}}))["ok"],
            true);
  write_bytes(d.path("rates.csv"),
              "\xEF\xBB\xBF" "Currency,Date,Rate,Source\r\n"
              "usd,2024-03-01,1.0826,typed\r\n"  // a code in any letter case; changes the rate held
              "GBP,2024-03-01,0.856,\r\n"
              "EUR,2024-03-01,1,\r\n"             // the base: its rate is 1 and never stored
              "GBP,2024-3-02,0.857,\r\n"          // not zero-padded
              "JPY,2024-03-02,N/A,\r\n"
              "\r\n"
              "CHF,2024-03-02,0.9531,\r\n");
  Json result = d.call("import_rates", Json::array({d.path("rates.csv")}));
  EXPECT_EQ(result["layout"], "plain");
  EXPECT_EQ(result["added"], 2);
  EXPECT_EQ(result["changed"], 1);
  EXPECT_EQ(result["skipped"], 3);
  ASSERT_EQ(result["errors"].size(), 3u);
  EXPECT_EQ(result["errors"][0]["line"], 4);
  EXPECT_NE(result["errors"][0]["error"].get<std::string>().find("must not be EUR"), std::string::npos);
  EXPECT_EQ(result["errors"][1]["line"], 5);
  EXPECT_EQ(result["errors"][2]["line"], 6);
  EXPECT_EQ(listed(d), (std::vector<std::string>{"2024-03-02 CHF 0.9531", "2024-03-01 GBP 0.856",
                                                 "2024-03-01 USD 1.0826"}));
}

TEST(RatesCsv, AFileOfNeitherLayoutWritesNothing) {
  LocalDevice d;
  for (const std::string& text : {std::string("date,type,buy_in\n2024-03-01,Cash,100\n"),
                                  std::string("when,USD\n2024-03-01,1.08\n"), std::string("")}) {
    write_bytes(d.path("other.csv"), text);
    Json result = d.call("import_rates", Json::array({d.path("other.csv")}));
    EXPECT_EQ(result["ok"], false) << text;
  }
  EXPECT_EQ(all_rates(d)["total"], 0);
  EXPECT_EQ(d.call("import_rates", Json::array({d.path("missing.csv")}))["ok"], false);
  EXPECT_EQ(d.nudges, 0);
}

TEST(RatesCsv, TheListIsReadInStretchesByCurrencyAndDates) {
  LocalDevice d;
  ASSERT_EQ(d.call("import_rates", Json::array({fixture("ecb_rates_history.csv")}))["ok"], true);
  Json page = d.call("get_rates", Json::array({Json{{"currency", "USD"}, {"start_date", "2024-01-01"}}, 1, 1}));
  EXPECT_EQ(page["total"], 3);
  ASSERT_EQ(page["rates"].size(), 1u);
  EXPECT_EQ(page["rates"][0]["date"], "2024-03-01");
  EXPECT_EQ(page["rates"][0]["rate"], 1.0826);
  EXPECT_THROW(d.api->call("get_rates", Json::array({nullptr, 0, 1001})), std::exception);
}

}  // namespace
}  // namespace varnio
