// Currencies in CSV files: the session export's currency column (last) and
// the own-layout import reading it back; the ledger export's amount received
// and currencies, and the wallets its import makes; the mapped import's
// currency column and the currencies written in amounts ("€50", "50 EUR",
// "US$50", a "$" alone), with the preview's question which dollar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"
#include "transfer/csv_export.hpp"
#include "transfer/ledger_csv.hpp"

namespace varnio {
namespace {

using testing::LocalDevice;
using testing::read_bytes;
using testing::write_bytes;

// Follows currencies out to CSV files and back in through three routes: the session export with
// its own import, the ledger export with its import, and the mapped import of other programs'
// files. The round trips write from one device and read into a second, empty one, so what arrives
// there must have come from the file. The mapped tests preview a file, take the plan the preview
// returns, change it where needed and import with it. Stored sessions are compared as short text
// lines.
Json session(const char* date, double buy_in, double cash_out, Json currency) {
  return Json{{"type", "Cash"}, {"buy_in", buy_in}, {"cash_out", cash_out}, {"date", date}, {"currency", currency}};
}

// "date buy_in cash_out currency" of each stored session, oldest first.
std::vector<std::string> sessions_of(LocalDevice& d) {
  std::vector<std::string> lines;
  const Json sessions = d.call("get_sessions", Json::array({nullptr}));
  // The call returns the newest session first, so walking it backwards gives oldest first. Amounts
  // are dumped as JSON doubles, which is why 100 shows as "100.0"; a null currency shows as "-".
  for (auto it = sessions.rbegin(); it != sessions.rend(); ++it)
    lines.push_back((*it)["date"].get<std::string>() + " " + (*it)["buy_in"].dump() + " " + (*it)["cash_out"].dump() +
                    " " + ((*it)["currency"].is_null() ? "-" : (*it)["currency"].get<std::string>()));
  return lines;
}

TEST(CurrencyCsv, TheSessionExportEndsInTheCurrencyAndReadsBackWithIt) {
  LocalDevice a;
  // Must come before the sessions are added, because a session entered without a currency takes
  // the player's at that moment.
  ASSERT_EQ(a.call("set_player_currency", Json::array({"EUR"}))["ok"], true);
  for (const Json& fields : {session("2024-05-01", 100, 250, "USD"), session("2024-05-02", 10000, 4000, "JPY"),
                             session("2024-05-03", 50, 80, nullptr)})
    ASSERT_EQ(a.call("add_session", Json::array({fields}))["ok"], true);
  // Entered by hand without one, the third started in the player's currency.
  const std::vector<std::string> expected = {"2024-05-01 100.0 250.0 USD", "2024-05-02 10000.0 4000.0 JPY",
                                             "2024-05-03 50.0 80.0 EUR"};
  // Checks the stored sessions before the export, so that a later mismatch points to the file or
  // the import.
  ASSERT_EQ(sessions_of(a), expected);
  const std::string path = a.path("sessions.csv");
  ASSERT_EQ(write_sessions_csv(a.db_file, nullptr, path), 3);
  const std::string text = read_bytes(path);
  // Skips the three bytes of the byte-order mark. find counts from the start of the file, so the
  // same 3 comes off the length.
  const std::string header = text.substr(3, text.find("\r\n") - 3);
  EXPECT_TRUE(header.ends_with(",wallet,currency,pieces")) << header;
  // The pieces column follows the currency and is empty here, hence the comma between JPY and the
  // line end.
  EXPECT_NE(text.find(",JPY,\r\n"), std::string::npos) << text;

  LocalDevice b;
  // No player's currency is set on this device, so the third session's EUR can only come from the
  // file.
  Json imported = b.call("import_from_csv", Json::array({path}));
  ASSERT_EQ(imported["ok"], true) << imported.dump();
  EXPECT_EQ(sessions_of(b), expected);

  // A file of the version before, without the column, imports as it did.
  write_bytes(b.path("older.csv"),
              "date,type,buy_in,cash_out,location\r\n2024-06-01,Cash,20,30,Club\r\n");
  ASSERT_EQ(b.call("import_from_csv", Json::array({b.path("older.csv")}))["imported"], 1);
  // The June session is the latest, so it is the last line. With no currency column and no
  // player's currency it stays without one.
  EXPECT_EQ(sessions_of(b).back(), "2024-06-01 20.0 30.0 -");
}

TEST(CurrencyCsv, TheLedgerExportCarriesTheAmountReceivedAndTheWalletsCurrencies) {
  LocalDevice a;
  // Returns the new wallet's uuid, which the entries below use to refer to it.
  auto wallet = [&](const char* name, Json currency) {
    return a.call("add_wallet", Json::array({Json{{"name", name}, {"kind", "online"}, {"currency", currency}}}))
        ["wallet"]["uuid"];
  };
  // Three kinds of label: a code, a sign that reads as a code, and a word that is no currency.
  Json site = wallet("Site", "USD"), cage = wallet("Cage", "€"), chips = wallet("Chips", "chips");
  // The ASSERT returns from this lambda only; the test itself goes on after a failed entry.
  auto entry = [&](Json fields) { ASSERT_EQ(a.call("add_ledger_entry", Json::array({fields}))["ok"], true); };
  entry({{"kind", "deposit"}, {"amount", 500}, {"date", "2024-05-01"}, {"wallet", site}});
  // Moves 108 out of the dollar wallet and 100 into the euro one, so the two amounts must be kept
  // apart.
  entry({{"kind", "transfer"}, {"amount", 108}, {"date", "2024-05-02"}, {"wallet", site}, {"to_wallet", cage},
         {"received_amount", 100}});
  entry({{"kind", "deposit"}, {"amount", 20}, {"date", "2024-05-03"}, {"wallet", chips}});
  const std::string path = a.path("ledger.csv");
  ASSERT_EQ(write_ledger_csv(a.db_file, path), 3);
  const std::string text = read_bytes(path);
  // The last cell is the currency of the wallet the entry is booked on; the two before it are the
  // amount received and its currency, filled only for the transfer. "€" is written as EUR, and
  // "chips" as an empty cell.
  EXPECT_NE(text.find("2024-05-01,deposit,500,Site,online,,,,,,USD\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("2024-05-02,transfer,108,Site,online,Cage,online,,100,EUR,USD\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("2024-05-03,deposit,20,Chips,online,,,,,,\r\n"), std::string::npos) << text;

  LocalDevice b;
  Json result = import_ledger_csv(b.db_file, path);
  ASSERT_EQ(result["ok"], true) << result.dump();
  EXPECT_EQ(result["imported"], 3);
  Json wallets = b.call("get_wallets")["wallets"];
  ASSERT_EQ(wallets.size(), 3u);
  // The wallets come back ordered by name: Cage, Chips, Site.
  EXPECT_EQ(wallets[0]["name"], "Cage");
  EXPECT_EQ(wallets[0]["currency"], "EUR") << "a wallet made by the import gets the code its label read as";
  // The label "chips" was not written to the file, so the wallet made from it has no currency.
  EXPECT_EQ(wallets[1]["currency"], nullptr);
  EXPECT_EQ(wallets[2]["currency"], "USD");
  Json transfer = b.call("get_ledger_entries", Json::array({Json{{"kind", "transfer"}}, 0, 10}))["entries"][0];
  EXPECT_EQ(transfer["amount"], 108.0);
  EXPECT_EQ(transfer["received_amount"], 100.0);
  // A second import finds every entry, the amount received included, already there.
  EXPECT_EQ(import_ledger_csv(b.db_file, path)["duplicates"], 3);
}

class CurrencyMappedCsv : public ::testing::Test {
 protected:
  // A file of another program with amounts written with their currencies.
  void write_file(const std::string& rows) {
    // The header has five columns, so a row without a currency still ends in a comma. Writing
    // again replaces the file that preview and import read.
    write_bytes(device.path("other.csv"), "Date,Game,Buy-in,Cash-out,Currency\n" + rows);
  }
  // Without a plan the preview works one out and returns it under "plan"; with one, it shows what
  // that plan would do.
  Json preview(const Json& plan = nullptr) {
    return device.api->call("preview_csv", Json::array({device.path("other.csv"), plan}));
  }
  Json import(const Json& plan) { return device.call("import_csv_mapped", Json::array({device.path("other.csv"), plan})); }
  LocalDevice device;
};

TEST_F(CurrencyMappedCsv, ACurrencyInTheAmountsOrItsColumnIsTheSessions) {
  ASSERT_EQ(device.call("set_player_currency", Json::array({"EUR"}))["ok"], true);
  // The amount "US$1,200.50" is quoted because its thousands comma would otherwise split the cell.
  write_file("2024-05-01,NLH,€50,€80,\n"
             "2024-05-02,NLH,50 EUR,75 eur,\n"
             "2024-05-03,NLH,US$50,\"US$1,200.50\",\n"
             "2024-05-04,NLH,-£5,£10,\n"
             "2024-05-05,NLH,50,60,gbp\n"
             "2024-05-06,NLH,40,70,\n"
             "2024-05-07,NLH,€50,80,USD\n"      // the column says otherwise than the amount
             "2024-05-08,NLH,€50,US$80,\n"      // two currencies in one row
             "2024-05-09,NLH,50,60,chips\n"
             "2024-05-10,NLH,50 CHF,(45.00 CHF),\n");
  Json p = preview();
  ASSERT_EQ(p["plan_error"], nullptr) << p.dump();
  // Columns count from 0, so the fifth one is 4.
  EXPECT_EQ(p["plan"]["fields"]["currency"], (Json{{"column", 4}}));
  EXPECT_FALSE(p.contains("dollar_question"));
  // Ten rows less the three skipped ones.
  EXPECT_EQ(p["would_import"], 7);
  // Row numbers count the header as row 1, so the seventh data row is row 8.
  EXPECT_EQ(p["skipped_rows"], (Json::array({{{"row", 8}, {"reason", "currency 'USD' differs from the EUR the amounts are written in"}},
                                             {{"row", 9}, {"reason", "cash-out 'US$80' is in USD where another amount of the row is in EUR"}},
                                             {{"row", 10}, {"reason", "currency 'chips' is not a currency code such as EUR or USD"}}})));
  EXPECT_EQ(p["records"][0]["currency"], "EUR");
  Json result = import(p["plan"]);
  ASSERT_EQ(result["ok"], true) << result.dump();
  // The session of 2024-05-06 has no currency in the file and stays without one, although the
  // player's is EUR: the import does not fill it in. "(45.00 CHF)" loses its code and keeps its
  // meaning as -45.
  EXPECT_EQ(sessions_of(device),
            (std::vector<std::string>{"2024-05-01 50.0 80.0 EUR", "2024-05-02 50.0 75.0 EUR",
                                      "2024-05-03 50.0 1200.5 USD", "2024-05-04 -5.0 10.0 GBP",
                                      "2024-05-05 50.0 60.0 GBP", "2024-05-06 40.0 70.0 -",
                                      "2024-05-10 50.0 -45.0 CHF"}));
}

TEST_F(CurrencyMappedCsv, ADollarSignAloneFollowsADollarPlayerElseThePreviewAsksWhichDollar) {
  write_file("2024-05-01,NLH,$50,$80,\n2024-05-02,NLH,€10,€20,\n");
  // The player in dollars: "$" is theirs.
  ASSERT_EQ(device.call("set_player_currency", Json::array({"CAD"}))["ok"], true);
  // The same file is previewed under two player currencies; nothing is imported until the plan
  // below names a dollar.
  Json p = preview();
  EXPECT_FALSE(p.contains("dollar_question"));
  EXPECT_EQ(p["records"][0]["currency"], "CAD");

  // The player in euros: the preview asks, and the plan's answer decides.
  ASSERT_EQ(device.call("set_player_currency", Json::array({"EUR"}))["ok"], true);
  p = preview();
  ASSERT_TRUE(p.contains("dollar_question")) << p.dump();
  Json codes = Json::array();
  for (const Json& choice : p["dollar_question"]["choices"]) codes.push_back(choice["code"]);
  for (const char* code : {"USD", "CAD", "AUD"}) EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end());
  // The peso is also written with "$", but it is not a dollar and must not be offered.
  EXPECT_EQ(std::find(codes.begin(), codes.end(), "MXN"), codes.end());
  // Only the row with "$" waits for the answer; the euro row could be imported as it is.
  EXPECT_EQ(p["would_skip"], 1);
  EXPECT_EQ(p["skipped_rows"][0]["reason"], "buy-in '$50' is in dollars: choose which dollar the file's \"$\" stands for");
  // The answer is added to the plan the preview proposed, so the columns stay mapped as they were.
  Json plan = p["plan"];
  plan["dollar"] = "AUD";
  p = preview(plan);
  EXPECT_FALSE(p.contains("dollar_question"));
  EXPECT_EQ(p["plan"]["dollar"], "AUD");
  ASSERT_EQ(import(plan)["imported"], 2);
  EXPECT_EQ(sessions_of(device), (std::vector<std::string>{"2024-05-01 50.0 80.0 AUD", "2024-05-02 10.0 20.0 EUR"}));
  // A valid currency code is not enough here; it must be that of a dollar.
  plan["dollar"] = "EUR";
  EXPECT_EQ(preview(plan)["plan_error"], "The dollar must be the code of a dollar, such as USD or CAD.");
}

TEST_F(CurrencyMappedCsv, WithoutAPlayersCurrencyTheAmountsReadAsTheyAlwaysDid) {
  // "$50" beside "€80" would clash if the signs were read as currencies. Here they are ignored and
  // the row is imported without one, while "usd" in the column is stored as USD.
  write_file("2024-05-01,NLH,$50,€80,\n2024-05-02,NLH,50,60,usd\n");
  Json p = preview();
  EXPECT_FALSE(p.contains("dollar_question"));
  EXPECT_FALSE(p["plan"].contains("dollar"));
  ASSERT_EQ(import(p["plan"])["imported"], 2);
  // The signs are read past, as before; a currency column is the file's own word.
  EXPECT_EQ(sessions_of(device), (std::vector<std::string>{"2024-05-01 50.0 80.0 -", "2024-05-02 50.0 60.0 USD"}));
}

}  // namespace
}  // namespace varnio
