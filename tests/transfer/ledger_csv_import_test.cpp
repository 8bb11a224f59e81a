// The ledger's CSV import as safe as the sessions' imports: all or nothing
// (a kill in the middle leaves nothing of it), rows already in the ledger
// recognised (left out unless the caller asks for them), the export's formula
// guard read back exactly, and wallets found by name as the sessions' import
// finds them (an open wallet before an archived one, an archived one before
// a new twin).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "store/db.hpp"
#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"
#include "tests/support/wallet_calls.hpp"
#include "transfer/import_csv.hpp"
#include "transfer/ledger_csv.hpp"
#include "transfer/ledger_csv_seam.hpp"

using namespace varnio;
using namespace varnio::testing;

namespace {

constexpr const char* HEADER = "date,kind,amount,wallet,wallet_kind,to_wallet,to_wallet_kind,note\r\n";

// The answer of a ledger import without errors, members in their order.
Json ledger_imported(int64_t imported, int64_t wallets_created, int64_t duplicates) {
  return Json{{"ok", true},   {"imported", imported},      {"wallets_created", wallets_created},
              {"skipped", 0}, {"errors", Json::array()}, {"duplicates", duplicates}};
}

Json add_entry(LocalDevice& d, Json fields) {
  Json result = d.call("add_ledger_entry", Json::array({fields}));
  EXPECT_EQ(result["ok"], true) << result.dump();
  return result;
}

// Balances by wallet name, archived wallets included.
std::map<std::string, double> balances_by_name(LocalDevice& d) {
  std::map<std::string, double> out;
  const Json balances = d.call("get_balances");
  for (const Json& w : balances["wallets"]) out[w["name"]] = w["balance"];
  return out;
}

// Every live entry with its wallets by name, oldest first: what a log holds,
// whatever the wallets' uuids.
std::vector<std::string> entries_by_name(LocalDevice& d) {
  std::map<std::string, std::string> names;
  const Json wallets = d.call("get_wallets");
  for (const Json& w : wallets["wallets"]) names[w["uuid"]] = w["name"];
  std::vector<std::string> out;
  const Json entries = d.call("get_ledger_entries", Json::array({nullptr, 0, 1000}))["entries"];
  for (auto e = entries.rbegin(); e != entries.rend(); ++e)
    out.push_back(Json::array({(*e)["date"], (*e)["kind"], (*e)["amount"], names[(*e)["wallet"]],
                               (*e)["to_wallet"].is_null() ? Json(nullptr) : Json(names[(*e)["to_wallet"]]),
                               (*e)["note"]})
                      .dump());
  return out;
}

}  // namespace

TEST(LedgerCsvImport, AKilledImportLeavesNothingOfItselfBehind) {
  LocalDevice d;
  const std::string stars = add_wallet(d, "Stars");
  add_entry(d, {{"kind", "deposit"}, {"amount", 100}, {"date", "2024-01-01"}, {"wallet", stars}});
  const std::string path = d.path("ledger.csv");
  write_bytes(path, std::string(HEADER) +
                        "2024-05-01,deposit,500,GG,online,,,\r\n"
                        "2024-05-02,transfer,200,GG,online,Cage,cash,\r\n"
                        "2024-05-03,withdrawal,50,Stars,,,,\r\n"
                        "2024-05-04,bonus,25,Cage,cash,,,rakeback\r\n");

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Two new wallets and three entries are in when the process dies.
    test_seam::ledger_entry_stored = [](int64_t stored) {
      if (stored == 3) ::raise(SIGKILL);
    };
    import_ledger_csv(d.db_file, path);
    ::_exit(0);  // not reached when the import ran
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the import was not cut short";

  EXPECT_EQ(query_value(d.db_file, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(query_value(d.db_file, "SELECT count(*) FROM ledger_entries"), 1);
  EXPECT_EQ(query_value(d.db_file, "SELECT group_concat(name) FROM wallets"), "Stars");
  EXPECT_EQ(names_starting_with(d.dir.path(), "varnio.db.safety-import-").size(), 1u);

  // The next run imports the file whole: Stars 100 - 50, GG 500 - 200, Cage 200 + 25.
  EXPECT_EQ(import_ledger_csv(d.db_file, path), ledger_imported(4, 2, 0));
  EXPECT_EQ(balances_by_name(d), (std::map<std::string, double>{{"Cage", 225}, {"GG", 300}, {"Stars", 50}}));
}

TEST(LedgerCsvImport, TheSameFileAgainAddsNothingUnlessAskedTo) {
  LocalDevice d;
  const std::string path = d.path("ledger.csv");
  write_bytes(path, std::string(HEADER) +
                        "2024-01-05,deposit,100,Stars,online,,,\r\n"
                        "2024-01-05,deposit,100,Stars,online,,,\r\n"  // the same deposit twice: both are real
                        "2024-01-06,withdrawal,30,STARS,,,,\r\n"
                        "2024-01-07,transfer,20,Stars,,Cage,cash,\r\n"
                        "2024-01-08,adjustment,-5,Cage,,,,miscount\r\n");
  auto import = [&](Json choice) { return d.call("import_ledger_csv", Json::array({path, choice})); };
  // Stars 100 + 100 - 30 - 20 = 150, Cage 20 - 5 = 15.
  EXPECT_EQ(import(nullptr), ledger_imported(5, 2, 0));
  const std::map<std::string, double> once{{"Cage", 15}, {"Stars", 150}};
  EXPECT_EQ(balances_by_name(d), once);
  const int nudges = d.nudges;

  for (const Json& choice : {Json(nullptr), Json("skip")}) {
    EXPECT_EQ(import(choice), ledger_imported(0, 0, 5)) << choice;
    EXPECT_EQ(balances_by_name(d), once);
  }
  EXPECT_EQ(d.nudges, nudges) << "an import that adds nothing has nothing to sync";

  EXPECT_EQ(import("import"), ledger_imported(5, 0, 5));
  EXPECT_EQ(balances_by_name(d), (std::map<std::string, double>{{"Cage", 30}, {"Stars", 300}}));
  EXPECT_EQ(query_value(d.db_file, "SELECT count(*) FROM ledger_entries"), 10);
  Json refused = import("maybe");
  EXPECT_EQ(refused["ok"], false);
  EXPECT_NE(refused.value("error", "").find("\"skip\" or \"import\""), std::string::npos) << refused.dump();

  // A row that differs from a known entry in one value only is a new entry.
  const std::string near = d.path("near.csv");
  write_bytes(near, std::string(HEADER) +
                        "2024-01-06,bonus,30,Stars,,,,\r\n"                  // kind
                        "2024-01-06,withdrawal,30.01,Stars,,,,\r\n"          // amount
                        "2024-01-09,withdrawal,30,Stars,,,,\r\n"             // date
                        "2024-01-06,withdrawal,30,Cage,,,,\r\n"              // wallet
                        "2024-01-07,transfer,20,Stars,,GG,online,\r\n"       // the transfer's destination
                        "2024-01-06,withdrawal,30,Stars,,,,cashed out\r\n"); // note
  EXPECT_EQ(d.call("import_ledger_csv", Json::array({near})), ledger_imported(6, 1, 0));
}

TEST(LedgerCsvImport, TheExportWipedAndImportedBackIsExact) {
  LocalDevice d;
  // Texts the export guards, and texts that begin with a quote of their own.
  struct Case {
    const char* wallet;
    const char* note;
  };
  const Case cases[] = {
      {"=Sum", "=1+1"}, {"+Plus", "+44 phone"}, {"-Minus", "-5 fee"}, {"@Home", "@friend"},
      {"'Quoted", "'tis the season"}, {"'=Quoted formula", "'-not a formula"},
  };
  std::vector<std::string> uuids;
  for (const Case& c : cases) {
    uuids.push_back(add_wallet(d, c.wallet, "cash"));
    add_entry(d, {{"kind", "deposit"}, {"amount", 100}, {"date", "2024-03-01"}, {"wallet", uuids.back()},
                  {"note", c.note}});
  }
  add_entry(d, {{"kind", "transfer"}, {"amount", 40}, {"date", "2024-03-02"}, {"wallet", uuids[0]},
                {"to_wallet", uuids[3]}, {"note", "=HYPERLINK(\"x\")"}});
  add_entry(d, {{"kind", "adjustment"}, {"amount", -5}, {"date", "2024-03-03"}, {"wallet", uuids[4]},
                {"note", "@count"}});
  const auto entries = entries_by_name(d);
  const auto balances = balances_by_name(d);
  ASSERT_EQ(balances.size(), std::size(cases));

  const std::string path = d.path("ledger.csv");
  ASSERT_EQ(write_ledger_csv(d.db_file, path), 8);
  EXPECT_NE(read_bytes(path).find("2024-03-01,deposit,100,'@Home,cash,,,'@friend,,,\r\n"), std::string::npos)
      << "the export guards the texts";
  ASSERT_EQ(d.call("wipe_local")["ok"], true);
  EXPECT_EQ(import_ledger_csv(d.db_file, path), ledger_imported(8, std::size(cases), 0));

  EXPECT_EQ(entries_by_name(d), entries);
  EXPECT_EQ(balances_by_name(d), balances) << "no wallet comes back with a quote in front, as a twin";
}

// As the sessions' imports find a wallet by its name: an open wallet first,
// then an archived one; a new wallet only when the log has neither. A file
// read back into the log it came from therefore finds the entries of an
// archived wallet as duplicates instead of making its twin.
TEST(LedgerCsvImport, ARowNamingAnArchivedWalletGoesIntoIt) {
  LocalDevice d;
  const std::string old = add_wallet(d, "Old", "cash");
  add_entry(d, {{"kind", "deposit"}, {"amount", 60}, {"date", "2024-04-01"}, {"wallet", old}});
  ASSERT_EQ(d.call("archive_wallet", Json::array({old}))["ok"], true);
  const std::string twin_archived = add_wallet(d, "Twin");
  ASSERT_EQ(d.call("archive_wallet", Json::array({twin_archived}))["ok"], true);
  const std::string twin_open = add_wallet(d, "twin");

  const std::string path = d.path("list.csv");
  write_bytes(path,
              "date,kind,amount,wallet\n"
              "2024-04-01,deposit,60,Old\n"  // the entry the ledger holds: a duplicate
              "2024-06-01,deposit,40,OLD\n"
              "2024-06-02,deposit,10,TWIN\n");
  EXPECT_EQ(import_ledger_csv(d.db_file, path), ledger_imported(2, 0, 1));
  const Json balances = d.call("get_balances");
  EXPECT_EQ(balances["wallets"].size(), 3u);
  EXPECT_EQ(wallet_in(balances, old)["balance"], 100.0);  // 60 + 40
  EXPECT_EQ(wallet_in(balances, twin_open)["balance"], 10.0);
  EXPECT_EQ(wallet_in(balances, twin_archived)["balance"], 0.0);

  // The sessions' import of the same name lands in the same wallet.
  const std::string sessions = d.path("sessions.csv");
  write_bytes(sessions, "date,type,buy_in,cash_out,wallet\n2024-06-03,Cash,10,30,old\n");
  ASSERT_EQ(import_from_csv(d.db_file, sessions, nullptr)["imported"], 1);
  EXPECT_EQ(d.call("get_sessions")[0]["wallet"], old);
}

// Every rule of a row is checked before its first wallet is looked up, so
// that a row whose second wallet fails makes no first wallet either.
TEST(LedgerCsvImport, ARowThatFailsMakesNoWalletEvenWhenItsFirstWalletIsFine) {
  LocalDevice d;
  const std::string path = d.path("list.csv");
  write_bytes(path, std::string(HEADER) + "2024-05-01,transfer,10,GG,online," + std::string(61, 'w') + ",,\r\n" +
                        "2024-05-02,transfer,10,Party,online,PARTY,,\r\n");
  Json result = import_ledger_csv(d.db_file, path);
  EXPECT_EQ(result["imported"], 0);
  EXPECT_EQ(result["wallets_created"], 0);
  EXPECT_EQ(result["skipped"], 2);
  ASSERT_EQ(result["errors"].size(), 2u);
  EXPECT_EQ(result["errors"][0], (Json{{"line", 2}, {"error", "Wallet name must be at most 60 characters."}}));
  EXPECT_EQ(result["errors"][1], (Json{{"line", 3}, {"error", "A transfer goes to another wallet."}}));
  EXPECT_EQ(query_value(d.db_file, "SELECT count(*) FROM wallets"), 0);
}

// Two open wallets of one name, as two devices that each made it offline
// leave them after sync: every device imports a file into the same one (the
// lower uuid), whichever it holds first.
TEST(LedgerCsvImport, TwinWalletsTakeTheRowsInTheSameOneOnEveryDevice) {
  for (bool lower_first : {true, false}) {
    LocalDevice d;
    {
      Connection conn = get_conn(d.db_file);
      for (const char* uuid : lower_first ? std::vector<const char*>{"1-stars", "9-stars"}
                                          : std::vector<const char*>{"9-stars", "1-stars"}) {
        Statement insert = conn.prepare(
            "INSERT INTO wallets(name,kind,currency,archived,uuid,updated_at,deleted) "
            "VALUES('Stars','online',NULL,0,?,'2024-01-01T00:00:00.000Z',0)");
        insert.bind(1, std::string(uuid)).run();
      }
      conn.commit();
    }
    const std::string path = d.path("list.csv");
    write_bytes(path, "date,kind,amount,wallet\n2024-06-01,deposit,40,stars\n");
    EXPECT_EQ(import_ledger_csv(d.db_file, path), ledger_imported(1, 0, 0));
    const std::string sessions = d.path("sessions.csv");
    write_bytes(sessions, "date,type,buy_in,cash_out,wallet\n2024-06-03,Cash,10,30,STARS\n");
    ASSERT_EQ(import_from_csv(d.db_file, sessions, nullptr)["imported"], 1);
    const Json balances = d.call("get_balances");
    EXPECT_EQ(wallet_in(balances, "1-stars")["balance"], 60.0) << lower_first;  // 40 + (30 - 10)
    EXPECT_EQ(wallet_in(balances, "9-stars")["balance"], 0.0) << lower_first;
  }
}
