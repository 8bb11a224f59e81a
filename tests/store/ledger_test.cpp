// Wallets and ledger entries through the operations the page calls: their
// reading rules, the balances worked out by hand on a small log, the rows a
// read skips, and an older file that gains the ledger.
#include <gtest/gtest.h>

#include <string>

#include "base/clock.hpp"
#include "store/db.hpp"
#include "store/schema.hpp"
#include "tests/support/local_device.hpp"
#include "tests/support/wallet_calls.hpp"

using namespace varnio;
using namespace varnio::testing;

namespace {

Json entry(const std::string& kind, Json amount, const std::string& wallet, Json to_wallet = nullptr,
           Json note = nullptr, const std::string& date = "2024-05-01") {
  return Json{{"kind", kind}, {"amount", amount}, {"date", date}, {"wallet", wallet}, {"to_wallet", to_wallet},
              {"note", note}};
}

std::string add_entry(LocalDevice& d, const Json& fields) {
  Json result = d.call("add_ledger_entry", Json::array({fields}));
  EXPECT_EQ(result["ok"], true) << result.dump();
  return result.value("entry", Json::object()).value("uuid", "");
}

}  // namespace

TEST(Wallets, ReadingRules) {
  LocalDevice d;
  add_wallet(d, "Stars");
  struct Case {
    const char* what;
    Json fields;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {"trimmed name", {{"name", "  Cage  "}, {"kind", "cash"}}, nullptr},
      {"60 characters", {{"name", std::string(60, 'w')}, {"kind", "other"}}, nullptr},
      {"60 characters counted, not bytes", {{"name", std::string(30, 'a') + [] {
                                               std::string s;
                                               for (int i = 0; i < 30; ++i) s += "\xC3\xA9";
                                               return s;
                                             }()},
                                            {"kind", "other"}},
       nullptr},
      {"currency label", {{"name", "Euro room"}, {"kind", "online"}, {"currency", " \xE2\x82\xAC "}}, nullptr},
      {"61 characters", {{"name", std::string(61, 'w')}, {"kind", "other"}}, "at most 60 characters"},
      {"blank name", {{"name", "   "}, {"kind", "cash"}}, "name required"},
      {"no name", {{"kind", "cash"}}, "name required"},
      {"name not text", {{"name", 5}, {"kind", "cash"}}, "must be text"},
      {"unknown kind", {{"name", "Box"}, {"kind", "bank"}}, "cash, online or other"},
      {"no kind", {{"name", "Box"}}, "cash, online or other"},
      {"taken name in another case", {{"name", " STARS"}, {"kind", "cash"}}, "already exists"},
      {"long currency", {{"name", "Box"}, {"kind", "cash"}, {"currency", "dollars and cents"}}, "at most 10"},
      {"archived not a flag", {{"name", "Box"}, {"kind", "cash"}, {"archived", "yes"}}, "true or false"},
      // The server cannot store U+0000 in a text, so such a wallet could never sync.
      {"NUL in the name", {{"name", std::string("Bo\0x", 4)}, {"kind", "cash"}},
       "Wallet name must not hold a NUL character (U+0000)."},
      {"NUL alone as the name", {{"name", std::string(1, '\0')}, {"kind", "cash"}}, "must not hold a NUL"},
      {"NUL in the currency", {{"name", "Box"}, {"kind", "cash"}, {"currency", std::string("US\0", 3)}},
       "Currency must not hold a NUL character (U+0000)."},
      {"not an object", Json::array({"Box"}), "wallet object"},
  };
  for (const Case& c : cases) {
    Json result = d.call("add_wallet", Json::array({c.fields}));
    if (!c.error) {
      EXPECT_EQ(result["ok"], true) << c.what << ": " << result.dump();
    } else {
      EXPECT_EQ(result["ok"], false) << c.what;
      EXPECT_NE(result.value("error", "").find(c.error), std::string::npos) << c.what << ": " << result.dump();
    }
  }
  Json wallets = d.call("get_wallets")["wallets"];
  std::vector<std::string> names;
  for (const Json& w : wallets) names.push_back(w["name"]);
  EXPECT_NE(std::find(names.begin(), names.end(), "Cage"), names.end()) << "names are stored trimmed";
  for (const Json& w : wallets)
    if (w["name"] == "Euro room") EXPECT_EQ(w["currency"], "\xE2\x82\xAC");
}

TEST(Wallets, AnArchivedNameIsFreeAndAWalletInUseIsArchivedNotDeleted) {
  LocalDevice d;
  std::string stars = add_wallet(d, "Stars");
  std::string cage = add_wallet(d, "Cage", "cash");
  add_entry(d, entry("deposit", 100, stars));

  EXPECT_EQ(d.call("delete_wallet", Json::array({stars}))["ok"], false) << "in use";
  EXPECT_EQ(d.call("delete_wallet", Json::array({cage}))["ok"], true) << "unused";
  EXPECT_EQ(d.call("archive_wallet", Json::array({stars, true}))["ok"], true);
  // The archived wallet still counts and still lists, flagged.
  Json wallets = d.call("get_wallets")["wallets"];
  ASSERT_EQ(wallets.size(), 1u);
  EXPECT_EQ(wallets[0]["archived"], true);
  EXPECT_EQ(d.call("get_balances")["total"], 100.0);
  // No new money goes into an archived wallet.
  EXPECT_EQ(d.call("add_ledger_entry", Json::array({entry("deposit", 5, stars)}))["ok"], false);
  // Its name may be used again while it is archived, and it can still come
  // back: the two are then twins, which the page offers to merge or rename.
  std::string second = add_wallet(d, "Stars");
  EXPECT_FALSE(second.empty());
  EXPECT_EQ(d.call("archive_wallet", Json::array({stars, false})), (Json{{"ok", true}}));
  Json listed = d.call("get_wallets");
  EXPECT_EQ(listed["wallets"].size(), 2u);
  EXPECT_EQ(listed["twins"].size(), 1u);
  EXPECT_GE(d.nudges, 5) << "every write asks for a sync";
}

// Any live entry that names a wallet keeps it from being deleted, in either
// place a transfer names one; a deleted entry does not.
TEST(Wallets, AWalletAnEntryNamesIsArchivedNotDeleted) {
  LocalDevice d;
  std::string from = add_wallet(d, "From"), to = add_wallet(d, "To"), bonus = add_wallet(d, "Bonus");
  std::string transfer = add_entry(d, entry("transfer", 40, from, to));
  add_entry(d, entry("bonus", 5, bonus));
  const Json in_use = {{"ok", false}, {"error", "This wallet is in use; archive it instead."}};
  for (const std::string& wallet : {from, to, bonus})
    EXPECT_EQ(d.call("delete_wallet", Json::array({wallet})), in_use) << wallet;
  ASSERT_EQ(d.call("delete_ledger_entry", Json::array({transfer}))["ok"], true);
  EXPECT_EQ(d.call("delete_wallet", Json::array({to})), (Json{{"ok", true}})) << "only a tombstone named it";
  EXPECT_EQ(d.call("get_balances")["total"], 5.0);
}

// Two open wallets of one name (each device made one offline): each stays
// editable while it keeps its name, only a name being given must be free,
// and they list in the order of their uuids, which every device shares.
TEST(Wallets, TwinsKeepTheirNamesAndListInTheSameOrderEverywhere) {
  LocalDevice d;
  std::string first = add_wallet(d, "Stars"), other = add_wallet(d, "Cage", "cash");
  // The second as a pull would bring it: same name but for the case, a uuid
  // that sorts before the first one's, a local row id after it.
  const std::string twin = "00000000-0000-4000-8000-000000000001";
  {
    Connection conn(d.db_file);
    conn.prepare("INSERT INTO wallets(name, kind, currency, archived, uuid, updated_at, deleted) "
                 "VALUES('stars', 'online', NULL, 0, ?, '2024-05-01T00:00:00.000Z', 0)")
        .bind(1, twin)
        .run();
    conn.commit();
  }
  Json listed = d.call("get_wallets");
  ASSERT_EQ(listed["wallets"].size(), 3u);
  EXPECT_EQ(listed["wallets"][0]["uuid"], other);
  EXPECT_EQ(listed["wallets"][1]["uuid"], twin) << "equal names by uuid, not by local row id";
  EXPECT_EQ(listed["wallets"][2]["uuid"], first);
  EXPECT_EQ(listed["twins"], Json::array({Json::array({twin, first})}));
  EXPECT_EQ(d.call("get_balances")["wallets"][1]["uuid"], twin) << "the cards list them so too";

  const struct {
    const char* what;
    std::string uuid;
    Json fields;
    const char* error;  // nullptr: taken
  } cases[] = {
      {"the twin keeps its name", twin, {{"name", "stars"}, {"kind", "cash"}, {"currency", "USD"}}, nullptr},
      {"the first keeps its name", first, {{"name", "Stars"}, {"kind", "online"}}, nullptr},
      {"archived, keeping its name", first, {{"name", "Stars"}, {"kind", "online"}, {"archived", true}}, nullptr},
      {"back from the archive, keeping its name", first, {{"name", "Stars"}, {"kind", "online"}}, nullptr},
      {"a change of case is a new name", first, {{"name", "STARS"}, {"kind", "online"}}, "already exists"},
      {"the other wallet takes the name", other, {{"name", "Stars"}, {"kind", "cash"}}, "already exists"},
      {"renamed apart", twin, {{"name", "Stars 2"}, {"kind", "online"}}, nullptr},
  };
  for (const auto& c : cases) {
    Json result = d.call("update_wallet", Json::array({c.uuid, c.fields}));
    if (!c.error) {
      EXPECT_EQ(result["ok"], true) << c.what << ": " << result.dump();
    } else {
      EXPECT_EQ(result["ok"], false) << c.what;
      EXPECT_NE(result.value("error", "").find(c.error), std::string::npos) << c.what << ": " << result.dump();
    }
  }
  EXPECT_EQ(d.call("get_wallets")["twins"], Json::array()) << "renamed apart, they are twins no more";
}

// Merging "stars" into "Stars", by hand:
//   Stars: deposit 500, a session +40, the transfer in 25      =   565
//   stars: deposit 300, withdrawal 100, a session -30,
//          the transfer in 70 from Cage, the transfer out 25    =   215
//   Cage:  deposit 1,000, the transfer out 70                  =   930
//   total                                                        1,710
// The transfer of 70 follows stars into Stars; the transfer of 25 between
// the two is dropped (within one wallet it moves nothing). Afterwards
// Stars = 500 + 40 + 300 - 100 - 30 + 70 = 780 = 565 + 215, Cage 930,
// total 1,710 unchanged.
TEST(Wallets, AMergeMovesEveryEntryAndSessionAndKeepsTheTotal) {
  LocalDevice d;
  std::string big = add_wallet(d, "Stars"), cage = add_wallet(d, "Cage", "cash");
  const std::string small = "00000000-0000-4000-8000-000000000002";
  {
    Connection conn(d.db_file);
    conn.prepare("INSERT INTO wallets(name, kind, currency, archived, uuid, updated_at, deleted) "
                 "VALUES('stars', 'online', NULL, 0, ?, '2024-05-01T00:00:00.000Z', 0)")
        .bind(1, small)
        .run();
    conn.commit();
  }
  add_entry(d, entry("deposit", 500, big));
  add_entry(d, entry("deposit", 1000, cage));
  add_entry(d, entry("deposit", 300, small));
  add_entry(d, entry("withdrawal", 100, small));
  add_entry(d, entry("transfer", 70, cage, small));
  add_entry(d, entry("transfer", 25, small, big));
  for (auto [wallet, cash_out] : {std::pair{big, 140.0}, std::pair{small, 70.0}})
    ASSERT_EQ(d.call("add_session", Json::array({{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", cash_out},
                                                   {"date", "2024-05-02"}, {"wallet", wallet}}}))["ok"],
              true);
  ASSERT_EQ(d.call("set_default_wallet", Json::array({small}))["ok"], true);
  Json before = d.call("get_balances");
  EXPECT_EQ(wallet_in(before, small)["balance"], 215.0);
  EXPECT_EQ(wallet_in(before, big)["balance"], 565.0);
  EXPECT_EQ(before["total"], 1710.0);

  const int nudges = d.nudges;
  EXPECT_EQ(d.call("merge_wallets", Json::array({small, big})),
            (Json{{"ok", true}, {"entries", 3}, {"sessions", 1}, {"transfers_dropped", 1}}));
  EXPECT_EQ(d.nudges, nudges + 1);
  Json after = d.call("get_balances");
  EXPECT_EQ(after["wallets"].size(), 2u) << "the merged wallet is gone";
  EXPECT_EQ(wallet_in(after, big)["balance"], 780.0);
  EXPECT_EQ(wallet_in(after, cage)["balance"], 930.0);
  EXPECT_EQ(after["total"], 1710.0);
  EXPECT_EQ(after["unassigned"]["balance"], 0.0);
  EXPECT_EQ(after["default_wallet"], big) << "sessions without a wallet follow the merge";
  Json transfers = d.call("get_ledger_entries", Json::array({{{"kind", "transfer"}}, 0, 10}))["entries"];
  ASSERT_EQ(transfers.size(), 1u);
  EXPECT_EQ(transfers[0]["to_wallet"], big);
  EXPECT_EQ(d.call("get_wallets")["twins"], Json::array());

  const struct {
    Json from, into;
    const char* error;
  } refused[] = {
      {big, big, "A wallet cannot be merged into itself."},
      {small, big, "No such wallet."},
      {cage, small, "No such wallet."},
      {nullptr, big, "The wallet to merge must name a wallet."},
  };
  for (const auto& r : refused)
    EXPECT_EQ(d.call("merge_wallets", Json::array({r.from, r.into})), (Json{{"ok", false}, {"error", r.error}}))
        << r.from.dump() << " into " << r.into.dump();
  ASSERT_EQ(d.call("archive_wallet", Json::array({cage}))["ok"], true);
  EXPECT_EQ(d.call("merge_wallets", Json::array({big, cage})),
            (Json{{"ok", false}, {"error", "The wallet is archived; restore it first."}}));
  EXPECT_EQ(d.call("get_balances")["total"], 1710.0) << "a refused merge writes nothing";
}

TEST(LedgerEntries, ReadingRules) {
  LocalDevice d;
  std::string a = add_wallet(d, "A"), b = add_wallet(d, "B");
  struct Case {
    const char* what;
    Json fields;
    const char* error;
  };
  const Case cases[] = {
      {"deposit", entry("deposit", 500, a), nullptr},
      {"amount typed as text", entry("withdrawal", "$1,240.50", a), nullptr},
      {"bonus", entry("bonus", 12.5, a), nullptr},
      {"transfer", entry("transfer", 50, a, b), nullptr},
      {"negative adjustment with a note", entry("adjustment", -20, a, nullptr, "site fee"), nullptr},
      {"one-digit month, as session dates", entry("deposit", 1, a, nullptr, nullptr, "2024-5-1"), nullptr},
      {"note of 1,000 characters", entry("deposit", 1, a, nullptr, std::string(1000, 'n')), nullptr},
      {"zero deposit", entry("deposit", 0, a), "above 0"},
      {"negative withdrawal", entry("withdrawal", -5, a), "above 0"},
      {"negative transfer", entry("transfer", -5, a, b), "above 0"},
      {"zero adjustment", entry("adjustment", 0, a, nullptr, "why"), "must not be 0"},
      {"adjustment without a note", entry("adjustment", 5, a), "needs a note"},
      {"adjustment with a blank note", entry("adjustment", 5, a, nullptr, "  "), "needs a note"},
      {"transfer without a destination", entry("transfer", 5, a), "wallet it goes to"},
      {"transfer to itself", entry("transfer", 5, a, a), "another wallet"},
      {"deposit naming a second wallet", entry("deposit", 5, a, b), "Only a transfer"},
      {"unknown kind", entry("rakeback", 5, a), "Kind must be"},
      {"no such wallet", entry("deposit", 5, "no-such-uuid"), "No such wallet"},
      {"no such destination", entry("transfer", 5, a, "no-such-uuid"), "No such wallet"},
      {"no wallet", entry("deposit", 5, ""), "must name a wallet"},
      {"impossible date", entry("deposit", 5, a, nullptr, nullptr, "2024-02-30"), "real calendar date"},
      {"amount not a number", entry("deposit", "lots", a), "Amount"},
      {"no amount", entry("deposit", nullptr, a), "Amount required"},
      {"note of 1,001 characters", entry("deposit", 1, a, nullptr, std::string(1001, 'n')), "at most 1,000"},
      {"NUL in the note", entry("deposit", 1, a, nullptr, std::string("cash\0out", 8)),
       "Note must not hold a NUL character (U+0000)."},
      {"NUL in an adjustment's note", entry("adjustment", 3, a, nullptr, std::string(1, '\0')), "must not hold a NUL"},
  };
  for (const Case& c : cases) {
    Json result = d.call("add_ledger_entry", Json::array({c.fields}));
    if (!c.error) {
      EXPECT_EQ(result["ok"], true) << c.what << ": " << result.dump();
    } else {
      EXPECT_EQ(result["ok"], false) << c.what;
      EXPECT_NE(result.value("error", "").find(c.error), std::string::npos) << c.what << ": " << result.dump();
    }
  }
  EXPECT_EQ(d.call("get_ledger_entries", Json::array({nullptr, 0, 100}))["total"], 7);
}

TEST(LedgerEntries, ListFiltersPagesAndSkipsADamagedRowSayingSo) {
  LocalDevice d;
  std::string a = add_wallet(d, "A"), b = add_wallet(d, "B");
  for (int day = 1; day <= 9; ++day)
    add_entry(d, entry("deposit", day, a, nullptr, nullptr, "2024-05-0" + std::to_string(day)));
  add_entry(d, entry("transfer", 3, a, b, nullptr, "2024-06-01"));
  add_entry(d, entry("withdrawal", 2, b, nullptr, nullptr, "2024-06-02"));

  Json page = d.call("get_ledger_entries", Json::array({nullptr, 0, 4}));
  EXPECT_EQ(page["total"], 11);
  ASSERT_EQ(page["entries"].size(), 4u);
  EXPECT_EQ(page["entries"][0]["date"], "2024-06-02") << "newest first";
  EXPECT_EQ(d.call("get_ledger_entries", Json::array({nullptr, 8, 4}))["entries"].size(), 3u);

  struct Case {
    const char* what;
    Json filter;
    int total;
  };
  const Case cases[] = {
      {"wallet B: the transfer in and its withdrawal", {{"wallet", b}}, 2},
      {"wallet A: its deposits and the transfer out", {{"wallet", a}}, 10},
      {"kind", {{"kind", "deposit"}}, 9},
      {"dates, both ends inclusive", {{"start_date", "2024-05-03"}, {"end_date", "2024-05-05"}}, 3},
      {"wallet and kind", {{"wallet", b}, {"kind", "transfer"}}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(d.call("get_ledger_entries", Json::array({c.filter, 0, 100}))["total"], c.total) << c.what;

  // A row another program damaged is left out and named; the read goes on.
  {
    Connection conn(d.db_file);
    conn.exec("UPDATE ledger_entries SET kind='gift' WHERE date='2024-05-09'");
    conn.commit();
  }
  page = d.call("get_ledger_entries", Json::array({nullptr, 0, 100}));
  EXPECT_EQ(page["entries"].size(), 10u);
  EXPECT_EQ(page["unreadable"], 1);
  EXPECT_NE(page["unreadable_message"].get<std::string>().find("Kind"), std::string::npos);
  Json balances = d.call("get_balances");
  EXPECT_EQ(balances["unreadable"], 1);
  EXPECT_EQ(balances["total"], 36.0 - 2.0) << "1..8 deposited, 2 withdrawn; the transfer moves nothing";

  for (const char* bad : {"{\"kind\": 5}", "[1]"})
    EXPECT_THROW(d.call("get_ledger_entries", Json::array({Json::parse(bad), 0, 10})), std::exception) << bad;
  EXPECT_THROW(d.call("get_ledger_entries", Json::array({nullptr, 0, 1001})), std::exception);
  EXPECT_THROW(d.call("get_ledger_entries", Json::array({nullptr, -1, 10})), std::exception);
}

TEST(LedgerEntries, AnEditIsStampedAfterTheStoredStampAndADeletionLeavesATombstone) {
  LocalDevice d;
  std::string a = add_wallet(d, "A");
  std::string id = add_entry(d, entry("deposit", 10, a));
  const std::string soon = "2030-01-01T00:00:00.000Z";
  {
    Connection conn(d.db_file);
    conn.prepare("UPDATE ledger_entries SET updated_at=? WHERE uuid=?").bind(1, soon).bind(2, id).run();
    conn.commit();
  }
  // However far ahead the stored stamp is, the edit and the deletion come
  // after it: they must beat the version they changed on every device.
  ASSERT_EQ(d.call("update_ledger_entry", Json::array({id, entry("deposit", 20, a)}))["ok"], true);
  ASSERT_EQ(d.call("delete_ledger_entry", Json::array({id}))["ok"], true);
  Connection conn(d.db_file);
  Statement row = conn.prepare("SELECT amount, deleted, updated_at FROM ledger_entries WHERE uuid=?");
  row.bind(1, id);
  ASSERT_TRUE(row.step());
  EXPECT_EQ(row.real(0), 20.0);
  EXPECT_EQ(row.int64(1), 1) << "kept as a tombstone for sync";
  EXPECT_EQ(row.text(2), "2030-01-01T00:00:00.002Z");
  EXPECT_EQ(d.call("get_ledger_entries", Json::array({nullptr, 0, 10}))["total"], 0);
  EXPECT_EQ(d.call("update_ledger_entry", Json::array({id, entry("deposit", 5, a)}))["ok"], false);
}

// An edit that keeps the wallets an entry names is never refused for them,
// even when one is archived or held here only as a tombstone (a deletion
// another device made, until the next sync brings the wallet back); a
// wallet an edit puts in a new place must be open.
TEST(LedgerEntries, AnEditKeepsItsWalletsButMovesOnlyIntoOpenOnes) {
  LocalDevice d;
  std::string stars = add_wallet(d, "Stars"), cage = add_wallet(d, "Cage", "cash"), home = add_wallet(d, "Home");
  std::string transfer = add_entry(d, entry("transfer", 50, stars, cage));
  std::string deposit = add_entry(d, entry("deposit", 10, home));
  ASSERT_EQ(d.call("archive_wallet", Json::array({cage}))["ok"], true);
  {
    Connection conn(d.db_file);
    conn.prepare("UPDATE wallets SET deleted=1 WHERE uuid=?").bind(1, stars).run();
    conn.commit();
  }
  const struct {
    const char* what;
    std::string uuid;
    Json fields;
    const char* error;  // nullptr: taken
  } cases[] = {
      {"both wallets kept", transfer, entry("transfer", 80, stars, cage, "corrected"), nullptr},
      {"the ends swapped", transfer, entry("transfer", 80, cage, stars), "archived"},
      {"a kept source, a new destination that is open", transfer, entry("transfer", 80, stars, home), nullptr},
      {"back into the archived destination", transfer, entry("transfer", 80, stars, cage), "archived"},
      {"into the deleted wallet", deposit, entry("deposit", 10, stars), "No such wallet."},
  };
  for (const auto& c : cases) {
    Json result = d.call("update_ledger_entry", Json::array({c.uuid, c.fields}));
    if (!c.error) {
      EXPECT_EQ(result["ok"], true) << c.what << ": " << result.dump();
    } else {
      EXPECT_EQ(result["ok"], false) << c.what;
      EXPECT_NE(result.value("error", "").find(c.error), std::string::npos) << c.what << ": " << result.dump();
    }
  }
  Json listed = d.call("get_ledger_entries", Json::array({{{"kind", "transfer"}}, 0, 10}))["entries"];
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["amount"], 80.0);
  EXPECT_EQ(listed[0]["wallet"], stars);
  EXPECT_EQ(listed[0]["to_wallet"], home);
}

// Balances by hand:
//   Stars (online): deposit 1,000, withdrawal 300, transfer out 200, bonus 25,
//                   a deleted deposit of 999 (not counted)      =   525
//   Cage (cash):    transfer in 200, adjustment -15 ("miscount"),
//                   the sessions (no wallet, Cage is the default):
//                   +150 and -40 profit, 10 expenses              =   285
//   Old (archived): deposit 60 before it was archived             =    60
//   total                                                          =   870
// On 2024-05-02 (as_of): Stars 1,000 - 300 = 700, Cage: the first session
// only (+150 - 10) = 140, Old 60; total 900.
TEST(Balances, ByHandOnASmallLog) {
  LocalDevice d;
  std::string stars = add_wallet(d, "Stars"), cage = add_wallet(d, "Cage", "cash"), old = add_wallet(d, "Old");
  add_entry(d, entry("deposit", 1000, stars, nullptr, nullptr, "2024-05-01"));
  add_entry(d, entry("withdrawal", 300, stars, nullptr, nullptr, "2024-05-02"));
  add_entry(d, entry("transfer", 200, stars, cage, nullptr, "2024-05-03"));
  add_entry(d, entry("bonus", 25, stars, nullptr, nullptr, "2024-05-04"));
  d.call("delete_ledger_entry", Json::array({add_entry(d, entry("deposit", 999, stars))}));
  add_entry(d, entry("adjustment", -15, cage, nullptr, "miscount", "2024-05-05"));
  add_entry(d, entry("deposit", 60, old, nullptr, nullptr, "2024-04-01"));
  ASSERT_EQ(d.call("archive_wallet", Json::array({old}))["ok"], true);
  d.call("add_session", Json::array({{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 250}, {"date", "2024-05-02"},
                                      {"expenses", 10}}}));
  d.call("add_session", Json::array({{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 60}, {"date", "2024-05-06"}}}));
  Json gone = Json{{"type", "Cash"}, {"buy_in", 0}, {"cash_out", 5000}, {"date", "2024-05-06"}};
  d.call("add_session", Json::array({gone}));
  d.call("delete_session", Json::array({3}));

  // Without a default wallet the sessions are unassigned, and still in the total.
  Json before = d.call("get_balances");
  EXPECT_EQ(before["unassigned"]["balance"], 100.0);
  EXPECT_EQ(before["total"], 870.0);
  EXPECT_EQ(wallet_in(before, cage)["balance"], 185.0);

  ASSERT_EQ(d.call("set_default_wallet", Json::array({cage}))["ok"], true);
  Json b = d.call("get_balances");
  EXPECT_EQ(b["default_wallet"], cage);
  EXPECT_EQ(wallet_in(b, stars)["balance"], 525.0);
  EXPECT_EQ(wallet_in(b, stars)["transfers_out"], 200.0);
  EXPECT_EQ(wallet_in(b, cage)["balance"], 285.0);
  EXPECT_EQ(wallet_in(b, cage)["sessions"], 110.0);
  EXPECT_EQ(wallet_in(b, cage)["expenses"], 10.0);
  EXPECT_EQ(wallet_in(b, old)["balance"], 60.0);
  EXPECT_EQ(b["unassigned"]["balance"], 0.0);
  EXPECT_EQ(b["total"], 870.0);
  EXPECT_EQ(b["entries"], 6);

  Json then = d.call("get_balances", Json::array({"2024-05-02"}));
  EXPECT_EQ(wallet_in(then, stars)["balance"], 700.0);
  EXPECT_EQ(wallet_in(then, cage)["balance"], 140.0);
  EXPECT_EQ(then["total"], 900.0);

  // The series of the total: one point per day, the transfer a day of no change.
  Json series = d.call("get_balance_series", Json::array({nullptr, 400}));
  EXPECT_EQ(series["count"], 7);
  std::vector<double> line;
  for (const Json& p : series["points"]) line.push_back(p["balance"]);
  EXPECT_EQ(line, (std::vector<double>{60, 1060, 900, 900, 925, 910, 870}));
  EXPECT_EQ(series["points"][2]["withdrawals"], 300.0);
  // One wallet's series sees the transfer as money in.
  Json cage_series = d.call("get_balance_series", Json::array({cage, 400}));
  std::vector<double> cage_line;
  for (const Json& p : cage_series["points"]) cage_line.push_back(p["balance"]);
  EXPECT_EQ(cage_line, (std::vector<double>{140, 340, 325, 285}));
  EXPECT_EQ(cage_series["points"][1]["deposits"], 200.0);
  // Reduced to one column: first, lowest, highest, last, and every marker kept.
  Json narrow = d.call("get_balance_series", Json::array({nullptr, 1}));
  double deposits = 0, withdrawals = 0;
  for (const Json& p : narrow["points"]) {
    deposits += p["deposits"].get<double>();
    withdrawals += p["withdrawals"].get<double>();
  }
  EXPECT_LE(narrow["points"].size(), 4u);
  EXPECT_EQ(deposits, 1060.0);
  EXPECT_EQ(withdrawals, 300.0);

  EXPECT_THROW(d.call("get_balances", Json::array({"May"})), std::exception);
  EXPECT_THROW(d.call("get_balance_series", Json::array({nullptr, 0})), std::exception);
  EXPECT_EQ(d.call("set_default_wallet", Json::array({"no-such"}))["ok"], false);
}

TEST(Balances, TheRiskOfRuinUsesTheLedgerOnceItHasEntries) {
  LocalDevice d;
  ASSERT_EQ(d.call("set_bankroll", Json::array({5000}))["ok"], true);
  Json hand_set = d.call("get_insights")["bankroll_used"];
  EXPECT_EQ(hand_set, (Json{{"amount", 5000.0}, {"source", "hand_set"}}));
  std::string a = add_wallet(d, "A");
  std::string deposit = add_entry(d, entry("deposit", 800, a));
  EXPECT_EQ(d.call("get_insights")["bankroll_used"], (Json{{"amount", 800.0}, {"source", "ledger"}}));
  // The hand-set figure itself is left as it was.
  EXPECT_EQ(d.call("get_settings")["bankroll"], 5000.0);
  // A ledger whose every entry is deleted holds only tombstones: it has not
  // started, and the hand-set bankroll counts again (and the page offers to
  // start the ledger with it, from the balances' count of entries).
  ASSERT_EQ(d.call("delete_ledger_entry", Json::array({deposit}))["ok"], true);
  EXPECT_EQ(d.call("get_insights")["bankroll_used"], hand_set);
  EXPECT_EQ(d.call("get_balances")["entries"], 0);
}

// Money dated after today is not in today's balances, nor in the bankroll of
// the risk figures; the answer counts what it left out.
TEST(Balances, EntriesDatedAfterTheDayAreLeftOutAndCounted) {
  LocalDevice d;
  std::string a = add_wallet(d, "A");
  add_entry(d, entry("deposit", 800, a));
  Json later = entry("deposit", 5000, a);
  later["date"] = "2999-01-01";
  add_entry(d, later);
  ASSERT_EQ(d.call("add_session", Json::array({Json{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 130},
                                                     {"date", "2024-05-02"}}}))["ok"], true);
  ASSERT_EQ(d.call("add_session", Json::array({Json{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 0},
                                                     {"date", "2999-01-02"}}}))["ok"], true);
  // 800 + 30 today; the deposit of 5,000 and the loss of 100 come later.
  Json today = d.call("get_balances", Json::array({local_date_today()}));
  EXPECT_EQ(today["total"], 830.0);
  EXPECT_EQ(today["entries"], 1);
  EXPECT_EQ(today["later_entries"], 1);
  EXPECT_EQ(today["later_sessions"], 1);
  Json all = d.call("get_balances");
  EXPECT_EQ(all["total"], 5730.0);
  EXPECT_EQ(all["later_entries"], 0);
  EXPECT_EQ(all["later_sessions"], 0);
  EXPECT_EQ(d.call("get_insights")["bankroll_used"], (Json{{"amount", 830.0}, {"source", "ledger"}}));
}

TEST(LedgerSchema, AnOlderFileOpensAndKeepsItsSessions) {
  TempDir dir;
  std::string file = (dir / "old.db").string();
  {
    Connection conn(file);
    conn.exec("CREATE TABLE sessions (id INTEGER PRIMARY KEY AUTOINCREMENT, type TEXT NOT NULL, buy_in REAL NOT NULL, "
              "cash_out REAL NOT NULL, location TEXT, date TEXT NOT NULL)");
    conn.exec("INSERT INTO sessions(type,buy_in,cash_out,location,date) VALUES('Cash',100,300,'Home','2023-01-02')");
    conn.commit();
  }
  init_db(file);
  init_db(file);  // a second start changes nothing
  Connection conn(file);
  Statement sessions = conn.prepare("SELECT COUNT(*), SUM(cash_out-buy_in) FROM sessions");
  sessions.step();
  EXPECT_EQ(sessions.int64(0), 1);
  EXPECT_EQ(sessions.real(1), 200.0);
  for (const char* table : {"wallets", "ledger_entries"}) {
    Statement columns = conn.prepare(std::string("SELECT group_concat(name) FROM pragma_table_info('") + table + "')");
    columns.step();
    EXPECT_NE(columns.text(0).find("uuid,updated_at,deleted,synced_at"), std::string::npos) << table;
  }
}
