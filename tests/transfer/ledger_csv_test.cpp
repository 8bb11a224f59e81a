// The ledger's CSV file: the export read back by the import into another log
// gives the same balances; a deposit/withdrawal list of another program is
// read by its header names; bad rows are skipped and named, making no wallet.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/local_device.hpp"
#include "transfer/ledger_csv.hpp"

using namespace varnio;
using namespace varnio::testing;

namespace {

// Binary mode leaves the byte order mark and the \r\n line ends as they are on disk, so the checks
// on the export compare exact bytes.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Gives the new wallet's uuid, because the entries below name their wallets by uuid while the CSV
// file names them in words.
std::string wallet(LocalDevice& d, const std::string& name, const std::string& kind) {
  return d.call("add_wallet", Json::array({{{"name", name}, {"kind", kind}}}))["wallet"]["uuid"];
}

// Keyed by name, so that two logs compare equal whatever uuids their wallets have.
Json balances_by_name(LocalDevice& d) {
  Json out = Json::object();
  // Kept in a local because the loop ranges over a reference into it; the temporary that call()
  // returns could be gone before the first pass.
  const Json balances = d.call("get_balances");
  for (const Json& w : balances["wallets"]) out[w["name"].get<std::string>()] = w["balance"];
  return out;
}

}  // namespace

TEST(LedgerCsv, TheExportReadsBackIntoAnotherLogWithTheSameBalances) {
  LocalDevice a;
  // The comma and the quotes in the second name can only come back whole if the field is quoted
  // and its inner quotes are doubled.
  std::string stars = wallet(a, "Stars", "online"), cage = wallet(a, "Cage, \"main\"", "cash");
  // ASSERT_EQ returns from the lambda alone, so after a refused entry the test still runs on to
  // the count of 3 below.
  auto add = [&](Json fields) { ASSERT_EQ(a.call("add_ledger_entry", Json::array({fields}))["ok"], true); };
  add({{"kind", "deposit"}, {"amount", 1000.5}, {"date", "2024-05-01"}, {"wallet", stars}});
  add({{"kind", "transfer"}, {"amount", 200}, {"date", "2024-05-02"}, {"wallet", stars}, {"to_wallet", cage}});
  // One note tries three things at once: a leading "=" for the formula guard, quotes and a comma,
  // and a line break inside a record.
  add({{"kind", "adjustment"}, {"amount", -15}, {"date", "2024-05-03"}, {"wallet", cage}, {"note", "=miscount, \"x\"\nline"}});
  std::string path = a.path("ledger.csv");
  EXPECT_EQ(write_ledger_csv(a.db_file, path), 3);
  std::string text = file_text(path);
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  // The header starts after the three bytes of the mark; find() counts from the start of the text,
  // so 3 comes off the length too.
  EXPECT_EQ(text.substr(3, text.find("\r\n") - 3),
            "date,kind,amount,wallet,wallet_kind,to_wallet,to_wallet_kind,note,received_amount,to_currency,currency");
  EXPECT_NE(text.find("2024-05-01,deposit,1000.5,Stars,online,,,,,,\r\n"), std::string::npos) << text;

  LocalDevice b;
  Json result = import_ledger_csv(b.db_file, path);
  ASSERT_EQ(result["ok"], true) << result.dump();
  EXPECT_EQ(result["imported"], 3);
  // Stars stands in two of the rows and the cage in two, yet each wallet is made once.
  EXPECT_EQ(result["wallets_created"], 2);
  EXPECT_EQ(balances_by_name(b), balances_by_name(a));
  Json entries = b.call("get_ledger_entries", Json::array({nullptr, 0, 10}))["entries"];
  EXPECT_EQ(entries[0]["note"], "=miscount, \"x\"\nline") << "the formula guard's quote goes, the rest as written";
  const Json wallets = b.call("get_wallets");
  for (const Json& w : wallets["wallets"])
    if (w["name"] == "Cage, \"main\"") EXPECT_EQ(w["kind"], "cash");
}

TEST(LedgerCsv, ADepositListOfAnotherProgramIsReadByItsHeaderNames) {
  LocalDevice d;
  wallet(d, "stars", "online");  // matched by name whatever the case
  std::string path = d.path("list.csv");
  write_file(path,
             "Date,Type,Amount,Site\n"
             "2024-01-05,Deposit,\"$1,000.00\",Stars\n"
             "2024-01-20,Cashout,-250,Stars\n"
             "2024-02-01,Rakeback,12.5,GG\n"
             "2024-02-30,Deposit,10,GG\n"
             "2024-03-01,Gift,10,Nowhere\n"
             "2024-03-02,Deposit,0,Nowhere\n"
             "\n");
  Json result = import_ledger_csv(d.db_file, path);
  ASSERT_EQ(result["ok"], true) << result.dump();
  // The deposit, the cashout and the rakeback are taken; the last three rows are refused, and the
  // blank line at the end counts as neither.
  EXPECT_EQ(result["imported"], 3);
  EXPECT_EQ(result["wallets_created"], 1) << "GG is made; no wallet for the rows that fail";
  EXPECT_EQ(result["skipped"], 3);
  ASSERT_EQ(result["errors"].size(), 3u);
  EXPECT_EQ(result["errors"][0]["line"], 5);
  EXPECT_NE(result["errors"][0]["error"].get<std::string>().find("calendar date"), std::string::npos);
  EXPECT_NE(result["errors"][1]["error"].get<std::string>().find("Gift"), std::string::npos);
  EXPECT_NE(result["errors"][2]["error"].get<std::string>().find("above 0"), std::string::npos);
  Json balances = balances_by_name(d);
  EXPECT_EQ(balances["stars"], 750.0) << "a withdrawal written negative counts by its size";
  EXPECT_EQ(balances["GG"], 12.5);
  EXPECT_EQ(balances.size(), 2u);

  // The error is only a part of the expected message, looked up with find().
  struct Case {
    const char* text;
    const char* error;
  };
  const Case refused[] = {
      {"", "empty"},
      {"when,what,how much\n2024-01-01,Deposit,5\n", "no date column"},
      {"date,kind,amount\n2024-01-01,deposit,5\n", "no wallet column"},
  };
  for (const Case& c : refused) {
    // Opening the file for writing empties it first, so each case replaces the one before.
    write_file(path, c.text);
    Json r = import_ledger_csv(d.db_file, path);
    EXPECT_EQ(r["ok"], false) << c.text;
    EXPECT_NE(r.value("error", "").find(c.error), std::string::npos) << r.dump();
  }
}
