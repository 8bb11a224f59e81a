// The ledger travels between two devices of one account through the fake
// backend as the sessions do: wallets and entries converge, edits and
// tombstones travel, the server refuses what its checks refuse, and the
// account's deletion takes the ledger with it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>

#include "backend/service_requests.hpp"
#include "base/clock.hpp"
#include "fake_backend.hpp"
#include "store/db.hpp"
#include "tests/support/sync_devices.hpp"

namespace varnio {
namespace {

using fake::FakeBackend;
using testing::quick_config;
using testing::SyncDevice;

class LedgerSync : public varnio::testing::OneAccountSyncTest {
 protected:
  // What a device's ledger adds up to, as the page reads it.
  static Json ledger_of(SyncDevice& d) {
    Json balances = d.call("get_balances");
    Json entries = d.call("get_ledger_entries", Json::array({nullptr, 0, 1000}));
    return Json{{"wallets", d.call("get_wallets")["wallets"]},
                {"entries", entries["entries"]},
                {"total", balances["total"]},
                {"wallet_balances", balances["wallets"]}};
  }
};

TEST_F(LedgerSync, WalletsEntriesEditsAndTombstonesConverge) {
  auto a = device(), b = device();
  std::string stars = ok(*a, "add_wallet", Json::array({{{"name", "Stars"}, {"kind", "online"}, {"currency", "USD"}}}))
                          ["wallet"]["uuid"];
  std::string cage = ok(*a, "add_wallet", Json::array({{{"name", "Cage"}, {"kind", "cash"}}}))["wallet"]["uuid"];
  std::string deposit = ok(*a, "add_ledger_entry",
                           Json::array({{{"kind", "deposit"}, {"amount", 500}, {"date", "2024-05-01"}, {"wallet", stars}}}))
                            ["entry"]["uuid"];
  std::string transfer =
      ok(*a, "add_ledger_entry",
         Json::array({{{"kind", "transfer"}, {"amount", 120}, {"date", "2024-05-02"}, {"wallet", stars}, {"to_wallet", cage}}}))
          ["entry"]["uuid"];
  run_ok(*a);
  EXPECT_EQ(fb.rows("wallets").size(), 2u);
  EXPECT_EQ(fb.rows("ledger_entries").size(), 2u);
  EXPECT_EQ(a->pending(), 0) << "the ledger's records are counted and marked like the sessions";

  Json pulled = run_ok(*b);
  EXPECT_EQ(pulled["applied"], 4);
  EXPECT_EQ(ledger_of(*b), ledger_of(*a));
  EXPECT_EQ(ledger_of(*b)["total"], 500.0);

  // Edits on B, and a tombstone: the deposit grows, the transfer goes, Cage is archived.
  ok(*b, "update_ledger_entry",
     Json::array({deposit, {{"kind", "deposit"}, {"amount", 700}, {"date", "2024-05-01"}, {"wallet", stars}}}));
  ok(*b, "delete_ledger_entry", Json::array({transfer}));
  ok(*b, "archive_wallet", Json::array({cage, true}));
  EXPECT_EQ(b->pending(), 3);
  run_ok(*b);
  run_ok(*a);
  EXPECT_EQ(ledger_of(*a), ledger_of(*b));
  Json a_ledger = ledger_of(*a);
  EXPECT_EQ(a_ledger["entries"].size(), 1u);
  EXPECT_EQ(a_ledger["total"], 700.0);
  EXPECT_EQ(a_ledger["wallets"][1]["archived"], true);
  for (const Json& row : fb.rows("ledger_entries"))
    if (row["uuid"] == transfer) EXPECT_EQ(row["deleted"], true) << "the server keeps the tombstone";
  EXPECT_EQ(a->pending(), 0);
  EXPECT_EQ(b->pending(), 0);

  // Each table keeps its own watermark: nothing comes again to a device that has it all.
  Json again = run_ok(*a);
  EXPECT_EQ(again["applied"], 0);
}

// Each table pulls from its own watermark and keeps it. Another device's
// wallet lands while a device's cycle is pulling the entries (after its
// wallets' pull), and an entry lands two hours later by the server's clock:
// the entries' watermark passes the wallet by more than the rewind, so a
// wallet's pull that read (or kept) the entries' watermark would miss it
// for good.
TEST_F(LedgerSync, EachTableReadsItsOwnWatermarkSoAWalletPushedDuringTheEntriesPullArrives) {
  struct ServerClockGuard {
    FakeBackend& fb;
    ~ServerClockGuard() { fb.set_clock_offset(std::chrono::milliseconds(0)); }
  } guard{fb};
  fb.set_token_lifetime(6 * 3600);  // the server's clock moves on two hours
  auto a = device(), b = device();
  std::string stars = ok(*a, "add_wallet", Json::array({{{"name", "Stars"}, {"kind", "online"}}}))["wallet"]["uuid"];
  ok(*a, "add_ledger_entry",
     Json::array({{{"kind", "deposit"}, {"amount", 500}, {"date", "2024-05-01"}, {"wallet", stars}}}));
  run_ok(*a);
  run_ok(*b);

  std::string cage;
  fb.before_request("GET", "/rest/v1/ledger_entries", 0, [&] {
    cage = ok(*a, "add_wallet", Json::array({{{"name", "Cage"}, {"kind", "cash"}}}))["wallet"]["uuid"];
    run_ok(*a);
    fb.set_clock_offset(std::chrono::hours(2));
    ok(*a, "add_ledger_entry",
       Json::array({{{"kind", "bonus"}, {"amount", 25}, {"date", "2024-05-02"}, {"wallet", stars}}}));
    run_ok(*a);
  });
  run_ok(*b);
  ASSERT_FALSE(cage.empty());
  EXPECT_NE(b->setting("sync_wallets_received_at"), b->setting("sync_ledger_entries_received_at"));
  run_ok(*b);
  EXPECT_EQ(ledger_of(*b), ledger_of(*a));
  EXPECT_EQ(ledger_of(*b)["wallets"].size(), 2u);
  EXPECT_EQ(ledger_of(*b)["total"], 525.0);
}

// Sessions name their wallets on every device; a move to another wallet
// travels, balances agree, and a push of a program that knows no wallets
// (it names only the fields before them) leaves the session's wallet as it was.
TEST_F(LedgerSync, SessionsWalletsConvergeAndAnOlderProgramsPushKeepsThem) {
  auto a = device(), b = device();
  std::string stars = ok(*a, "add_wallet", Json::array({{{"name", "Stars"}, {"kind", "online"}}}))["wallet"]["uuid"];
  std::string cage = ok(*a, "add_wallet", Json::array({{{"name", "Cage"}, {"kind", "cash"}}}))["wallet"]["uuid"];
  ok(*a, "add_session",
     Json::array({{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 340}, {"date", "2024-05-01"}, {"wallet", stars}}}));
  ok(*a, "add_session", Json::array({{{"type", "Cash"}, {"buy_in", 50}, {"cash_out", 20}, {"date", "2024-05-02"}}}));
  ok(*a, "set_default_wallet", Json::array({cage}));
  run_ok(*a);
  run_ok(*b);
  ok(*b, "set_default_wallet", Json::array({cage}));  // the default is each computer's own
  EXPECT_EQ(b->records(), a->records());
  EXPECT_EQ(ledger_of(*b), ledger_of(*a));
  Json on_b = b->call("get_sessions");
  ASSERT_EQ(on_b.size(), 2u);
  EXPECT_EQ(on_b[1]["wallet"], stars);
  EXPECT_EQ(on_b[0]["wallet"], nullptr);
  Json balances = b->call("get_balances");
  EXPECT_EQ(balances["wallets"][1]["name"], "Stars");
  EXPECT_EQ(balances["wallets"][1]["sessions"], 240.0);
  EXPECT_EQ(balances["wallets"][0]["sessions"], -30.0) << "Cage, the default, takes the session without a wallet";

  // B moves the first session to Cage; A takes the move.
  Json moved = on_b[1];
  moved["wallet"] = cage;
  ok(*b, "update_session", Json::array({moved["id"], moved}));
  run_ok(*b);
  run_ok(*a);
  EXPECT_EQ(a->records(), b->records());
  EXPECT_EQ(a->call("get_balances")["wallets"][0]["sessions"], 210.0);

  // A program of the version before wallets edits the session: its push names
  // the nineteen fields it knows, and the wallet stays on the server and everywhere.
  const std::string uuid = moved["uuid"].get<std::string>();
  Json older = moved;
  for (const char* member : {"id", "wallet", "synced_at"}) older.erase(member);
  older["cash_out"] = 400;
  older["updated_at"] = now_iso();
  older["deleted"] = false;
  older["user_id"] = *fb.user_id("a@b.c");
  rest_request(quick_config(fb), "POST", "/sessions?on_conflict=uuid", *a->auth->access_token(), Json::array({older}),
               {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
  for (const Json& row : fb.rows())
    if (row["uuid"] == uuid) {
      EXPECT_EQ(row["cash_out"], 400.0);
      EXPECT_EQ(row["wallet"], cage);
    }
  run_ok(*a);
  run_ok(*b);
  EXPECT_EQ(a->records(), b->records());
  for (auto* d : {a.get(), b.get()}) {
    Json record = d->call("get_sessions")[1];
    EXPECT_EQ(record["cash_out"], 400.0);
    EXPECT_EQ(record["wallet"], cage);
  }
}

TEST_F(LedgerSync, TheServerRefusesWhatItsChecksRefuseAndTheRestGoesOn) {
  auto a = device();
  std::string stars = ok(*a, "add_wallet", Json::array({{{"name", "Stars"}, {"kind", "online"}}}))["wallet"]["uuid"];
  ok(*a, "add_ledger_entry",
     Json::array({{{"kind", "deposit"}, {"amount", 50}, {"date", "2024-05-01"}, {"wallet", stars}}}));
  std::string bad = ok(*a, "add_ledger_entry",
                       Json::array({{{"kind", "bonus"}, {"amount", 5}, {"date", "2024-05-01"}, {"wallet", stars}}}))
                        ["entry"]["uuid"];
  {
    // Another program wrote an amount the server's check refuses.
    Connection conn(a->db_file);
    conn.prepare("UPDATE ledger_entries SET amount=-5 WHERE uuid=?").bind(1, bad).run();
    conn.commit();
  }
  Json result = a->sync->run();
  EXPECT_EQ(result["ok"], true) << result.dump();
  EXPECT_EQ(result["refused"], 1);
  EXPECT_NE(result["refused_message"].get<std::string>().find("ledger_entries_amount_fits_the_kind"), std::string::npos)
      << result.dump();
  EXPECT_EQ(fb.rows("ledger_entries").size(), 1u) << "the good entry went";
  EXPECT_EQ(fb.rows("wallets").size(), 1u);
}

TEST_F(LedgerSync, APulledRowThatBreaksTheReadingRulesIsNotAppliedAndSaysWhy) {
  // A server without the value checks holds what another program pushed.
  fb.set_without_checks(true);
  auto a = device(), b = device();
  std::string stars = ok(*a, "add_wallet", Json::array({{{"name", "Stars"}, {"kind", "online"}}}))["wallet"]["uuid"];
  std::string good = ok(*a, "add_ledger_entry",
                        Json::array({{{"kind", "deposit"}, {"amount", 50}, {"date", "2024-05-01"}, {"wallet", stars}}}))
                         ["entry"]["uuid"];
  std::string bad = ok(*a, "add_ledger_entry",
                       Json::array({{{"kind", "bonus"}, {"amount", 5}, {"date", "2024-05-01"}, {"wallet", stars}}}))
                        ["entry"]["uuid"];
  {
    Connection conn(a->db_file);
    conn.prepare("UPDATE ledger_entries SET amount=-5 WHERE uuid=?").bind(1, bad).run();
    conn.commit();
  }
  run_ok(*a);
  Json pulled = run_ok(*b);
  EXPECT_EQ(pulled["unreadable"], 1);
  EXPECT_NE(pulled["unreadable_message"].get<std::string>().find(bad), std::string::npos) << pulled.dump();
  EXPECT_NE(pulled["unreadable_message"].get<std::string>().find("above 0"), std::string::npos) << pulled.dump();
  Json entries = b->call("get_ledger_entries", Json::array({nullptr, 0, 10}));
  ASSERT_EQ(entries["total"], 1);
  EXPECT_EQ(entries["entries"][0]["uuid"], good);
}

TEST_F(LedgerSync, AServerWithoutTheLedgersTablesStillSyncsTheSessions) {
  fb.set_without_ledger(true);
  auto a = device(), b = device();
  std::string stars = ok(*a, "add_wallet", Json::array({{{"name", "Stars"}, {"kind", "online"}}}))["wallet"]["uuid"];
  a->add("Cash", 10, 25);
  Json result = run_ok(*a);
  EXPECT_EQ(result["pushed"], 1);
  EXPECT_EQ(result["missing_tables"], Json::array({"wallets", "ledger_entries"}));
  EXPECT_EQ(a->pending(), 1) << "the wallet waits for the server's tables";
  EXPECT_EQ(run_ok(*b)["applied"], 1);
  EXPECT_EQ(b->records().size(), 1u);

  // Once the project has the migration, the wallet goes with the next cycle.
  fb.set_without_ledger(false);
  result = run_ok(*a);
  EXPECT_EQ(result["missing_tables"], Json::array());
  EXPECT_EQ(a->pending(), 0);
  run_ok(*b);
  EXPECT_EQ(b->call("get_wallets")["wallets"][0]["uuid"], stars);
}

// More sessions and more entries than one page, all received within the
// same second: a cycle limited to one page per table stops every table part
// way, and each goes on from its own last key. (A key shared by the tables
// would send one table's pull on after another table's record, or start it
// again from the watermark, whose rewind fetches the same second again.)
TEST_F(LedgerSync, EachTableGoesOnFromWhereItsOwnPullStopped) {
  const int count = Sync::PAGE + 20;
  auto a = device();
  std::string stars = ok(*a, "add_wallet", Json::array({{{"name", "Stars"}, {"kind", "online"}}}))["wallet"]["uuid"];
  for (int i = 0; i < count; ++i) {
    a->add("Cash", 10, 25);
    ok(*a, "add_ledger_entry",
       Json::array({{{"kind", "deposit"}, {"amount", i + 1}, {"date", "2024-05-01"}, {"wallet", stars}}}));
  }
  run_ok(*a);
  ASSERT_EQ(fb.rows("ledger_entries").size(), static_cast<size_t>(count));
  const Json total = a->call("get_balances")["total"];
  auto entries_of = [](SyncDevice& d) {
    return d.call("get_ledger_entries", Json::array({nullptr, 0, 1000}))["entries"].size();
  };
  const char* const resume_keys[] = {"sync_pull_resume", "sync_wallets_pull_resume",
                                     "sync_ledger_entries_pull_resume"};

  auto b = device();
  b->sync->max_pull_pages_ = 1;
  Json first = run_ok(*b);
  EXPECT_EQ(first["more"], true);
  EXPECT_EQ(first["pulled"], 2 * Sync::PAGE + 1) << "a page of sessions, the wallet, a page of entries";
  std::set<std::string> saved;
  for (const char* key : resume_keys) {
    std::optional<std::string> resume = b->setting(key);
    ASSERT_TRUE(resume.has_value()) << key << ": each table stopped at the limit";
    saved.insert(*resume);
  }
  EXPECT_EQ(saved.size(), 3u) << "each table keeps the key of its own last record";

  // The second cycle goes on after those keys: the rest of each table comes,
  // and nothing of the first page again.
  Json second = run_ok(*b);
  EXPECT_EQ(second["pulled"], 2 * (count - Sync::PAGE));
  EXPECT_EQ(second["applied"], 2 * (count - Sync::PAGE));
  EXPECT_EQ(b->records().size(), static_cast<size_t>(count));
  EXPECT_EQ(entries_of(*b), static_cast<size_t>(count));
  EXPECT_EQ(b->call("get_balances")["total"], total);

  // One sync_now on a fresh device runs cycles until every table is done.
  auto c = device();
  c->sync->max_pull_pages_ = 1;
  Json all = c->call("sync_now");
  ASSERT_EQ(all["ok"], true) << all.dump();
  EXPECT_EQ(all["more"], false);
  EXPECT_GE(all["cycles"], 2);
  EXPECT_EQ(c->records().size(), static_cast<size_t>(count));
  EXPECT_EQ(entries_of(*c), static_cast<size_t>(count));
  EXPECT_EQ(c->call("get_balances")["total"], total);
  for (const char* key : resume_keys) EXPECT_EQ(c->setting(key), std::nullopt) << key;
}

// A first sync_now whose sessions take several cycles: the wallets and the
// entries, pulled whole by the first cycle, are not fetched again by the
// next ones (they would be: each cycle starts from its watermark less the
// lag, and every record here reached the server within it).
TEST_F(LedgerSync, OneSyncNowFetchesEachRecordOnceHoweverManyCyclesItTakes) {
  const int sessions = 2 * Sync::PAGE + 5, entries = 5;
  auto a = device();
  std::string stars = ok(*a, "add_wallet", Json::array({{{"name", "Stars"}, {"kind", "online"}}}))["wallet"]["uuid"];
  for (int i = 0; i < sessions; ++i) a->add("Cash", 10, 25);
  for (int i = 0; i < entries; ++i)
    ok(*a, "add_ledger_entry",
       Json::array({{{"kind", "deposit"}, {"amount", i + 1}, {"date", "2024-05-01"}, {"wallet", stars}}}));
  run_ok(*a);

  auto b = device();
  b->sync->max_pull_pages_ = 1;
  Json all = b->call("sync_now");
  ASSERT_EQ(all["ok"], true) << all.dump();
  EXPECT_GE(all["cycles"], 3);
  EXPECT_EQ(all["pulled"], sessions + 1 + entries) << "each record once";
  EXPECT_EQ(all["applied"], sessions + 1 + entries);
  EXPECT_EQ(b->call("get_balances")["total"], a->call("get_balances")["total"]);

  // The next sync_now rewinds by the lag as before: a record the server
  // committed late within it is not missed.
  Json again = run_ok(*b);
  EXPECT_EQ(again["applied"], 0);
}

TEST_F(LedgerSync, DeletingTheAccountsDataTakesTheLedgerToo) {
  auto a = device();
  std::string stars = ok(*a, "add_wallet", Json::array({{{"name", "Stars"}, {"kind", "online"}}}))["wallet"]["uuid"];
  ok(*a, "add_ledger_entry",
     Json::array({{{"kind", "deposit"}, {"amount", 50}, {"date", "2024-05-01"}, {"wallet", stars}}}));
  a->add("Cash", 10, 20);
  run_ok(*a);
  ASSERT_EQ(fb.rows("wallets").size(), 1u);
  Json deleted = a->call("auth_delete_data");
  ASSERT_EQ(deleted["ok"], true) << deleted.dump();
  EXPECT_TRUE(fb.rows().empty());
  EXPECT_TRUE(fb.rows("wallets").empty());
  EXPECT_TRUE(fb.rows("ledger_entries").empty());
  // And the local copy goes with it, as the sessions do.
  EXPECT_TRUE(a->call("get_wallets")["wallets"].empty());
  EXPECT_EQ(a->call("get_ledger_entries", Json::array({nullptr, 0, 10}))["total"], 0);
}

}  // namespace
}  // namespace varnio
