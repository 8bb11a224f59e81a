// The sync engine's descriptions of the synced tables, made from the store's
// one list of them: the columns and required fields each table travels with,
// the forms a pulled wallet or entry must have, and which tables a server may
// lack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_backend.hpp"
#include "store/synced_tables.hpp"
#include "sync/pulled_ledger_row.hpp"
#include "sync/synced_table.hpp"
#include "tests/support/record_layout.hpp"
#include "tests/support/sync_devices.hpp"

namespace varnio {
namespace {

using fake::FakeBackend;

// One string per list, so that a comparison covers the order as well as the names: "date" and
// "rate" give "date,rate".
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

TEST(SyncedTables, FollowTheStoresListWithTheirColumnsAndRequiredFields) {
  ASSERT_EQ(synced_tables().size(), local_synced_tables().size());
  for (size_t i = 0; i < synced_tables().size(); ++i) {
    // Pointers are compared: each description must refer to the store's own entry, not to an equal
    // copy.
    EXPECT_EQ(synced_tables()[i]->local, local_synced_tables()[i]);
    EXPECT_EQ(synced_tables()[i]->local_table, local_synced_tables()[i]->name);
    EXPECT_EQ(synced_tables()[i]->server_table, local_synced_tables()[i]->name);
  }
  // What each table travels with, as the server's columns and the local
  // tables' NOT NULL have it.
  const struct {
    const SyncedTable& table;
    std::string columns;
    const char* required;
    bool optional_on_server;
  } expected[] = {
      {sessions_table(), joined(testing::pinned_sync_columns()), "type,buy_in,cash_out,date", false},
      {wallets_table(), "name,kind,currency,archived", "name,kind,archived", true},
      {ledger_entries_table(), "kind,amount,date,wallet,to_wallet,note,received_amount", "kind,amount,date,wallet",
       true},
      {rates_table(), "date,currency,rate", "date,currency,rate", true},
      {deals_table(), "name,kind,markup,share,cut,makeup,swap_percent,start_date,end_date,note,archived",
       "name,kind,archived", true},
      {deal_entries_table(), "deal,kind,date,amount,wallet,note", "deal,kind,date,amount", true},
  };
  // A table added to the list without a row in expected stops the test here, before the loop pairs
  // the two by position.
  ASSERT_EQ(std::size(expected), synced_tables().size());
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& e = expected[i];
    EXPECT_EQ(synced_tables()[i], &e.table);
    // The order of the columns matters beyond this test, since it is also the order in which ties
    // are decided.
    EXPECT_EQ(joined(e.table.columns), e.columns) << e.table.server_table;
    EXPECT_EQ(joined(e.table.required), e.required) << e.table.server_table;
    EXPECT_EQ(e.table.optional_on_server, e.optional_on_server) << e.table.server_table;
  }
}

// A wallet and an entry as the server gives them, with one member changed.
Json pulled(Json row, const Json& changes) {
  // row is a copy, so WALLET and ENTRY stay as they are for the next case.
  row["uuid"] = "5d2a6c1e-0000-4000-8000-000000000001";
  row["updated_at"] = "2024-05-01T10:00:00.000+00:00";
  row["deleted"] = false;
  // Changes go in last so that they can replace the bookkeeping members too: a deleted of 1
  // overwrites the false above. A nullptr leaves the member in place as null, which is what the
  // cases called missing test.
  for (const auto& [key, value] : changes.items()) row[key] = value;
  return row;
}
// archived is the number 0, not false: the server keeps it as a whole number, and a boolean is
// refused.
const Json WALLET = {{"name", "Stars"}, {"kind", "online"}, {"currency", nullptr}, {"archived", 0}};
// No wallet w1 exists; the check is given the row alone, so only the form of the reference counts.
const Json ENTRY = {{"kind", "deposit"}, {"amount", 50.0}, {"date", "2024-05-01"}, {"wallet", "w1"},
                    {"to_wallet", nullptr}, {"note", nullptr}};

TEST(SyncedTables, APulledWalletOrEntryNeedsTheServersFormForEachRequiredField) {
  const struct {
    const char* what;
    // A plain function pointer lets wallets and entries share one loop; an empty result means the
    // row may be applied.
    std::optional<std::string> (*problem)(const Json&);
    Json row;
    const char* says;  // nullptr: applied
  } cases[] = {
      {"a wallet as the server keeps it", pulled_wallet_problem, pulled(WALLET, Json::object()), nullptr},
      {"archived as a boolean", pulled_wallet_problem, pulled(WALLET, {{"archived", true}}),
       "Archived must be a whole number."},
      {"archived missing", pulled_wallet_problem, pulled(WALLET, {{"archived", nullptr}}),
       "Archived must be a whole number."},
      {"archived out of its rule", pulled_wallet_problem, pulled(WALLET, {{"archived", 2}}), "Archived must be"},
      {"a name that is no text", pulled_wallet_problem, pulled(WALLET, {{"name", 5}}), "Wallet name must be text."},
      {"a kind that is none of the three", pulled_wallet_problem, pulled(WALLET, {{"kind", "bank"}}),
       "Wallet kind must be"},
      {"a tombstone without a real boolean", pulled_wallet_problem, pulled(WALLET, {{"deleted", 1}}),
       "Deleted must be true or false."},
      {"an entry as the server keeps it", pulled_ledger_entry_problem, pulled(ENTRY, Json::object()), nullptr},
      {"an amount as text", pulled_ledger_entry_problem, pulled(ENTRY, {{"amount", "50"}}), "Amount must be a number."},
      {"a kind that is no text", pulled_ledger_entry_problem, pulled(ENTRY, {{"kind", 3}}), "Kind must be text."},
      {"a date missing", pulled_ledger_entry_problem, pulled(ENTRY, {{"date", nullptr}}), "Date must be text."},
      {"a wallet that is no text", pulled_ledger_entry_problem, pulled(ENTRY, {{"wallet", 7}}), "Wallet must be text."},
      {"an amount the rules refuse", pulled_ledger_entry_problem, pulled(ENTRY, {{"amount", -5}}), "above 0"},
      {"a note that is no text", pulled_ledger_entry_problem, pulled(ENTRY, {{"note", 1}}), "Note must be text."},
  };
  for (const auto& c : cases) {
    std::optional<std::string> problem = c.problem(c.row);
    if (!c.says) {
      EXPECT_EQ(problem, std::nullopt) << c.what;
      continue;
    }
    // ASSERT, because the next line dereferences the optional, which must not be empty.
    ASSERT_TRUE(problem) << c.what;
    // A part of the message is enough: "above 0" matches a longer sentence, so its other words may
    // change.
    EXPECT_NE(problem->find(c.says), std::string::npos) << c.what << ": " << *problem;
  }
}

TEST(SyncedTables, OnlyATableThatJoinedTheServerLaterMayBeMissingThere) {
  FakeBackend fb;
  fb.start();
  fb.create_user("a@b.c", "pw");
  testing::SyncDevice device(testing::quick_config(fb));
  device.sign_in("a@b.c");
  device.add("Cash", 10, 25);
  const std::string missing =
      R"({"code":"PGRST205","details":null,"hint":null,"message":"Could not find the table 'varnio.sessions' in the schema cache"})";
  // One request to sessions is answered with 404; PGRST205 is PostgREST's code for a table it
  // can't find. Sessions are not optional_on_server, so the run must fail rather than skip the
  // table.
  fb.fail_next("/rest/v1/sessions", 404, missing);
  Json result = device.sync->run();
  EXPECT_EQ(result["ok"], false) << result.dump();
  // Nothing was stored, so the session is still waiting on the device and the second run can send
  // it.
  EXPECT_TRUE(fb.rows().empty());

  // The ledger's tables may be missing: the sessions go all the same.
  fb.set_without_ledger(true);
  result = device.sync->run();
  EXPECT_EQ(result["ok"], true) << result.dump();
  // Rates, deals and deal entries are optional too, but only the tables really absent may be
  // named, and in the order of the list.
  EXPECT_EQ(result["missing_tables"], Json::array({"wallets", "ledger_entries"}));
  EXPECT_EQ(fb.rows().size(), 1u);
}

}  // namespace
}  // namespace varnio
