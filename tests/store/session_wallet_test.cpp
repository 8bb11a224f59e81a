// The wallet a session names, through the operations the page calls: which
// values and wallets a write takes, the wallet a new session starts in, the
// balances worked out by hand with sessions in several wallets, and the way
// a wallet travels through the CSV file and the database import by its name.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "store/db.hpp"
#include "tests/support/refusal.hpp"
#include "tests/support/local_device.hpp"
#include "tests/support/record_layout.hpp"
#include "tests/support/wallet_calls.hpp"
#include "tests/support/files.hpp"
#include "transfer/csv_export.hpp"

using namespace varnio;
using varnio::testing::refusal_words;
using namespace varnio::testing;

namespace {

Json session(Json wallet, double buy_in = 100, double cash_out = 150, const std::string& date = "2024-05-01") {
  Json fields = {{"type", "Cash"}, {"buy_in", buy_in}, {"cash_out", cash_out}, {"date", date}};
  if (!wallet.is_null()) fields["wallet"] = wallet;
  return fields;
}

Json add(LocalDevice& d, const Json& fields) { return d.call("add_session", Json::array({fields})); }

std::vector<double> line_of(const Json& series) {
  std::vector<double> line;
  for (const Json& p : series["points"]) line.push_back(p["balance"]);
  return line;
}

}  // namespace

TEST(SessionWallet, WhatAWriteTakes) {
  LocalDevice d;
  std::string open = add_wallet(d, "Stars"), shut = add_wallet(d, "Old site"), gone = add_wallet(d, "Gone");
  ASSERT_EQ(d.call("archive_wallet", Json::array({shut}))["ok"], true);
  ASSERT_EQ(d.call("delete_wallet", Json::array({gone}))["ok"], true);
  const struct {
    Json wallet;
    Json stored;         // what the record holds afterwards
    const char* error;   // nullptr: taken
  } cases[] = {
      {nullptr, nullptr, nullptr},
      {"", nullptr, nullptr},
      {open, open, nullptr},
      {std::string(65, 'a'), nullptr, "Wallet must be at most 64 characters."},
      {std::string(64, 'a'), nullptr, "No such wallet."},  // the form is fine, no wallet has it
      {12, nullptr, "Wallet must name a wallet."},
      {Json::array({open}), nullptr, "Wallet must name a wallet."},
      {shut, nullptr, "The wallet is archived; restore it first."},
      {gone, nullptr, "No such wallet."},
  };
  for (const auto& c : cases) {
    Json fields = session(nullptr);
    fields["wallet"] = c.wallet;
    Json result = add(d, fields);
    if (c.error) {
      EXPECT_EQ(refusal_words(result), (Json{{"ok", false}, {"error", c.error}})) << c.wallet.dump();
      continue;
    }
    ASSERT_EQ(result["ok"], true) << c.wallet.dump() << result.dump();
    Json page = d.call("get_sessions_page", Json::array({nullptr, 0, 1}));
    EXPECT_EQ(page["records"][0]["wallet"], c.stored) << c.wallet.dump();
  }
  // A session without the member names no wallet.
  ASSERT_EQ(add(d, {{"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2}, {"date", "2024-06-01"}})["ok"], true);
  EXPECT_EQ(d.call("get_sessions_page", Json::array({nullptr, 0, 1}))["records"][0]["wallet"], nullptr);
}

TEST(SessionWallet, AnEditKeepsAnArchivedWalletButCannotMoveIntoOne) {
  LocalDevice d;
  std::string old_site = add_wallet(d, "Old site"), other = add_wallet(d, "Other");
  ASSERT_EQ(add(d, session(old_site))["ok"], true);
  ASSERT_EQ(add(d, session(nullptr))["ok"], true);
  ASSERT_EQ(d.call("archive_wallet", Json::array({old_site}))["ok"], true);
  // Session 1 played in the wallet before it was archived: its notes can still be edited.
  Json edited = session(old_site);
  edited["notes"] = "edited later";
  EXPECT_EQ(d.call("update_session", Json::array({1, edited})), ok_result());
  EXPECT_EQ(d.call("get_session", Json::array({1}))["wallet"], old_site);
  // Session 2 cannot be moved into it, and moving 1 out of it is fine.
  EXPECT_EQ(refusal_words(d.call("update_session", Json::array({2, session(old_site)}))),
            (Json{{"ok", false}, {"error", "The wallet is archived; restore it first."}}));
  EXPECT_EQ(d.call("update_session", Json::array({1, session(other)})), ok_result());
  EXPECT_EQ(d.call("get_session", Json::array({1}))["wallet"], other);
}

TEST(SessionWallet, ANewSessionStartsInTheWalletOfTheLastOneAdded) {
  LocalDevice d;
  EXPECT_EQ(d.call("get_wallets")["last_session_wallet"], nullptr);
  std::string a = add_wallet(d, "A"), b = add_wallet(d, "B");
  ASSERT_EQ(add(d, session(b))["ok"], true);
  EXPECT_EQ(d.call("get_wallets")["last_session_wallet"], b);
  // An edit of an older session is not a new choice.
  ASSERT_EQ(d.call("update_session", Json::array({1, session(a)}))["ok"], true);
  EXPECT_EQ(d.call("get_wallets")["last_session_wallet"], b);
  // A refused write changes nothing either.
  ASSERT_EQ(add(d, session("no-such-wallet"))["ok"], false);
  EXPECT_EQ(d.call("get_wallets")["last_session_wallet"], b);
  ASSERT_EQ(add(d, session(nullptr))["ok"], true);
  EXPECT_EQ(d.call("get_wallets")["last_session_wallet"], nullptr);
  // A session the live timer saves is a new session too.
  ASSERT_EQ(d.call("start_live_session", Json::array({Json{{"type", "Cash"}}}))["ok"], true);
  Json stopped = d.call("stop_live_session");
  Json fields = session(a, 50, 80, stopped.value("date", "2024-05-01"));
  ASSERT_EQ(d.call("save_live_session", Json::array({fields}))["ok"], true);
  EXPECT_EQ(d.call("get_wallets")["last_session_wallet"], a);
  // A wallet archived since then is no place to start.
  ASSERT_EQ(d.call("archive_wallet", Json::array({a}))["ok"], true);
  EXPECT_EQ(d.call("get_wallets")["last_session_wallet"], nullptr);
}

TEST(SessionWallet, AWalletASessionNamesIsArchivedNotDeleted) {
  LocalDevice d;
  std::string a = add_wallet(d, "A");
  ASSERT_EQ(add(d, session(a))["ok"], true);
  EXPECT_EQ(d.call("delete_wallet", Json::array({a})),
            (Json{{"ok", false}, {"error", "This wallet is in use; archive it instead."}}));
  // Once the session is gone, so may the wallet be.
  ASSERT_EQ(d.call("delete_session", Json::array({1})), ok_result());
  EXPECT_EQ(d.call("delete_wallet", Json::array({a}))["ok"], true);
}

// By hand: Stars holds a 1,000 deposit and two sessions (+150 with 10 of
// expenses, -40); Cage, the default wallet, holds a 50 deposit, a session
// that names no wallet (+30) and one naming a wallet this log does not hold
// (+20); Old, archived since, holds a session (-100); a deleted session in
// Stars (+5,000) counts nowhere.
TEST(SessionWallet, EachSessionCountsInItsOwnWallet) {
  LocalDevice d;
  std::string stars = add_wallet(d, "Stars"), cage = add_wallet(d, "Cage", "cash"), old = add_wallet(d, "Old");
  auto deposit = [&](const std::string& wallet, double amount, const char* date) {
    Json fields = {{"kind", "deposit"}, {"amount", amount}, {"date", date}, {"wallet", wallet}};
    ASSERT_EQ(d.call("add_ledger_entry", Json::array({fields}))["ok"], true);
  };
  deposit(stars, 1000, "2024-05-01");
  deposit(cage, 50, "2024-05-01");
  Json with_expenses = session(stars, 100, 250, "2024-05-02");
  with_expenses["expenses"] = 10;
  ASSERT_EQ(add(d, with_expenses)["ok"], true);                        // 1
  ASSERT_EQ(add(d, session(stars, 100, 60, "2024-05-03"))["ok"], true);  // 2
  ASSERT_EQ(add(d, session(nullptr, 10, 40, "2024-05-03"))["ok"], true); // 3
  ASSERT_EQ(add(d, session(old, 200, 100, "2024-05-04"))["ok"], true);   // 4
  ASSERT_EQ(add(d, session(stars, 0, 5000, "2024-05-04"))["ok"], true);  // 5
  ASSERT_EQ(d.call("delete_session", Json::array({5})), ok_result());
  ASSERT_EQ(d.call("archive_wallet", Json::array({old}))["ok"], true);
  // A session that reached this computer before its wallet did.
  {
    Connection conn(d.db_file);
    conn.prepare(
            "INSERT INTO sessions(type, buy_in, cash_out, date, uuid, updated_at, deleted, wallet) "
            "VALUES('Cash', 0, 20, '2024-05-05', 'u-early', '2024-05-05T10:00:00.000Z', 0, 'not-here-yet')")
        .run();
    conn.commit();
  }

  // Without a default wallet the sessions naming none are unassigned.
  Json before = d.call("get_balances");
  EXPECT_EQ(before["unassigned"]["sessions"], 50.0);
  EXPECT_EQ(wallet_in(before, stars)["balance"], 1100.0);
  EXPECT_EQ(before["total"], 1100.0 + 50 + 50 - 100);

  EXPECT_EQ(d.call("get_wallets")["default_wallet"], nullptr);
  ASSERT_EQ(d.call("set_default_wallet", Json::array({cage}))["ok"], true);
  EXPECT_EQ(d.call("get_wallets")["default_wallet"], cage) << "the dialog names it without reading the balances";
  Json b = d.call("get_balances");
  EXPECT_EQ(wallet_in(b, stars)["sessions"], 110.0);
  EXPECT_EQ(wallet_in(b, stars)["expenses"], 10.0);
  EXPECT_EQ(wallet_in(b, stars)["balance"], 1100.0);
  EXPECT_EQ(wallet_in(b, cage)["sessions"], 50.0);
  EXPECT_EQ(wallet_in(b, cage)["balance"], 100.0);
  EXPECT_EQ(wallet_in(b, old)["balance"], -100.0);
  EXPECT_EQ(b["unassigned"]["balance"], 0.0);
  EXPECT_EQ(b["total"], 1100.0);

  Json then = d.call("get_balances", Json::array({"2024-05-02"}));
  EXPECT_EQ(wallet_in(then, stars)["balance"], 1140.0);
  EXPECT_EQ(wallet_in(then, cage)["balance"], 50.0);

  // Each wallet's series follows its own sessions; the total follows them all.
  EXPECT_EQ(line_of(d.call("get_balance_series", Json::array({stars, 400}))),
            (std::vector<double>{1000, 1140, 1100}));
  EXPECT_EQ(line_of(d.call("get_balance_series", Json::array({cage, 400}))), (std::vector<double>{50, 80, 100}));
  EXPECT_EQ(line_of(d.call("get_balance_series", Json::array({old, 400}))), (std::vector<double>{-100}));
  EXPECT_EQ(line_of(d.call("get_balance_series", Json::array({nullptr, 400}))),
            (std::vector<double>{1050, 1190, 1180, 1080, 1100}));
}

TEST(SessionWalletCsv, TheExportNamesTheWalletAndTheImportFindsOrMakesIt) {
  LocalDevice from;
  std::string stars = add_wallet(from, "Stars"), cage = add_wallet(from, "Cage \"Main\", floor 2", "cash");
  ASSERT_EQ(add(from, session(stars, 100, 150, "2024-05-01"))["ok"], true);
  ASSERT_EQ(add(from, session(cage, 100, 50, "2024-05-02"))["ok"], true);
  ASSERT_EQ(add(from, session(nullptr, 10, 20, "2024-05-03"))["ok"], true);
  const std::string file = from.path("all.csv");
  ASSERT_EQ(write_sessions_csv(from.db_file, nullptr, file), 3);
  std::string text = read_bytes(file);
  EXPECT_NE(text.find("," + export_header("tags") + "\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(export_cells({{"date", "2024-05-01"}, {"type", "Cash"}, {"buy_in", "100"}, {"cash_out", "150"},
                                    {"wallet", "Stars"}}) +
                      "\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("," + export_cells({{"wallet", "\"Cage \"\"Main\"\", floor 2\""}}, "wallet") + "\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(export_cells({{"date", "2024-05-03"}, {"type", "Cash"}, {"buy_in", "10"}, {"cash_out", "20"}}) +
                      "\r\n"),
            std::string::npos)
      << text;

  // Another log holds a "STARS" already (names are unique ignoring case) and no cage.
  LocalDevice to;
  std::string their_stars = add_wallet(to, "STARS");
  Json preview = to.call("preview_import", Json::array({"csv", file}));
  EXPECT_EQ(preview["wallets_created"], 1) << preview.dump();
  EXPECT_EQ(to.call("get_wallets")["wallets"].size(), 1u) << "a dry run makes no wallet";
  Json imported = to.call("import_from_csv", Json::array({file}));
  EXPECT_EQ(imported, (Json{{"ok", true}, {"imported", 3}, {"skipped", 0}, {"duplicates", 0}, {"wallets_created", 1}}));
  Json wallets = to.call("get_wallets")["wallets"];
  ASSERT_EQ(wallets.size(), 2u);
  std::string their_cage = wallets[0]["name"] == "STARS" ? wallets[1]["uuid"] : wallets[0]["uuid"];
  Json records = to.call("get_sessions");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["wallet"], nullptr);
  EXPECT_EQ(records[1]["wallet"], their_cage);
  EXPECT_EQ(records[2]["wallet"], their_stars);
  // The same file again: the wallets are found, so the rows are known ones.
  EXPECT_EQ(to.call("import_from_csv", Json::array({file})),
            (Json{{"ok", true}, {"imported", 0}, {"skipped", 0}, {"duplicates", 3}, {"wallets_created", 0}}));

  // A name no wallet may have makes the row invalid; an empty cell is no wallet.
  const std::string odd = to.path("odd.csv");
  std::ofstream(odd) << "date,type,buy_in,cash_out,wallet\n"
                     << "2024-06-01,Cash,1,2," << std::string(61, 'w') << "\n"
                     << "2024-06-02,Cash,1,2,   \n"
                     << "2024-06-03,Cash,1,2, new site \n"
                     << "2024-06-04,Cash,1,2,New Site\n";
  EXPECT_EQ(to.call("import_from_csv", Json::array({odd})),
            (Json{{"ok", true}, {"imported", 3}, {"skipped", 1}, {"duplicates", 0}, {"wallets_created", 1}}));
  EXPECT_EQ(to.call("get_wallets")["wallets"].size(), 3u) << "\"new site\" and \"New Site\" are one wallet";
}

TEST(SessionWalletCsv, ADatabaseImportTakesTheWalletsByTheirNamesInThatFile) {
  LocalDevice from;
  std::string stars = add_wallet(from, "Stars");
  ASSERT_EQ(add(from, session(stars, 100, 150, "2024-05-01"))["ok"], true);
  ASSERT_EQ(add(from, session(nullptr, 1, 2, "2024-05-02"))["ok"], true);

  LocalDevice to;
  Json result = to.call("import_from_db", Json::array({from.db_file}));
  EXPECT_EQ(result, (Json{{"ok", true}, {"imported", 2}, {"skipped", 0}, {"duplicates", 0}, {"wallets_created", 1}}));
  Json wallets = to.call("get_wallets")["wallets"];
  ASSERT_EQ(wallets.size(), 1u);
  EXPECT_EQ(wallets[0]["name"], "Stars");
  EXPECT_NE(wallets[0]["uuid"], stars) << "a wallet of this log, not the other's";
  Json records = to.call("get_sessions");
  EXPECT_EQ(records[1]["wallet"], wallets[0]["uuid"]);
  EXPECT_EQ(records[0]["wallet"], nullptr);

  // A file whose sessions name wallets it has no table of brings no wallet.
  {
    Connection conn(from.db_file);
    conn.exec("DROP TABLE wallets");
    conn.commit();
  }
  LocalDevice bare;
  Json bare_result = bare.call("import_from_db", Json::array({from.db_file}));
  EXPECT_EQ(bare_result["imported"], 2);
  EXPECT_EQ(bare_result["wallets_created"], 0);
  EXPECT_EQ(bare.call("get_sessions")[1]["wallet"], nullptr);
}
