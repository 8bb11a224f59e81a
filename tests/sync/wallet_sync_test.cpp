// Wallets across devices of one account: a wallet deleted on one device
// while another books money in it comes back on every device, the same
// version everywhere; two wallets of one name made on two devices are kept,
// listed in the same order everywhere, stay editable and can be merged.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/calendar.hpp"
#include "fake_backend.hpp"
#include "store/db.hpp"
#include "sync/synced_table.hpp"
#include "sync/timestamps.hpp"
#include "tests/support/sync_devices.hpp"

namespace varnio {
namespace {

using fake::FakeBackend;
using testing::quick_config;
using testing::SyncDevice;

class WalletSync : public varnio::testing::OneAccountSyncTest {
 protected:
  static std::string wallet(SyncDevice& d, const std::string& name) {
    return ok(d, "add_wallet", Json::array({{{"name", name}, {"kind", "online"}}}))["wallet"]["uuid"];
  }
  static std::string entry(SyncDevice& d, const std::string& kind, double amount, const std::string& from,
                           const Json& to = nullptr, const std::string& date = "2024-05-01") {
    return ok(d, "add_ledger_entry",
              Json::array({{{"kind", kind}, {"amount", amount}, {"date", date}, {"wallet", from}, {"to_wallet", to}}}))
        ["entry"]["uuid"];
  }
  // Every row of a synced table, tombstones included, by uuid: the synced
  // fields, the stamp and the deletion flag (what must agree everywhere).
  static std::map<std::string, Json> rows_of(SyncDevice& d, const SyncedTable& table) {
    Connection conn(d.db_file);
    std::string columns;
    for (const std::string& column : table.columns) columns += column + ",";
    Statement all = conn.prepare("SELECT " + columns + "uuid, updated_at, deleted FROM " + table.local_table);
    std::map<std::string, Json> out;
    const int n = static_cast<int>(table.columns.size());
    while (all.step()) {
      Json row = Json::object();
      for (int i = 0; i < n; ++i) row[table.columns[i]] = all.json(i);
      row["updated_at"] = all.json(n + 1);
      row["deleted"] = all.int64(n + 2);
      out[all.text(n)] = row;
    }
    return out;
  }
  // Everything two devices must agree on: every record of the three tables
  // and the balances as the page reads them.
  static Json everything(SyncDevice& d) {
    Json rows = Json::object();
    for (const SyncedTable* table : synced_tables()) rows[table->local_table] = rows_of(d, *table);
    Json balances = d.call("get_balances");
    return Json{{"rows", rows},
                {"wallets", d.call("get_wallets")["wallets"]},
                {"total", balances["total"]},
                {"balances", balances["wallets"]},
                {"unassigned", balances["unassigned"]}};
  }
  static Json server_row(const FakeBackend& fb, const std::string& table, const std::string& uuid) {
    for (const Json& row : fb.rows(table))
      if (row["uuid"] == uuid) return row;
    return nullptr;
  }
  static const Json& balance_of(const Json& all, const std::string& uuid) {
    for (const Json& w : all["balances"])
      if (w["uuid"] == uuid) return w;
    static const Json none;
    ADD_FAILURE() << "no balance for " << uuid;
    return none;
  }
};

// A deletes "Spare", which it sees unused; B, offline, books a deposit of
// 200 in it, a transfer of 50 from Stars into it and a session of +60 in it.
// By hand: Spare 200 + 50 + 60 = 310, Stars 1,000 - 50 = 950, total 1,260,
// nothing unassigned.
TEST_F(WalletSync, AWalletDeletedWhileAnotherDeviceBooksMoneyInItComesBackEverywhere) {
  auto a = device(), b = device();
  std::string stars = wallet(*a, "Stars"), spare = wallet(*a, "Spare");
  entry(*a, "deposit", 1000, stars);
  run_ok(*a);
  run_ok(*b);

  ok(*a, "delete_wallet", Json::array({spare}));
  run_ok(*a);
  const int64_t deleted_at = ms_from_stamp(server_row(fb, "wallets", spare)["updated_at"]);
  ASSERT_EQ(server_row(fb, "wallets", spare)["deleted"], true);

  std::string deposit = entry(*b, "deposit", 200, spare, nullptr, "2024-05-02");
  entry(*b, "transfer", 50, stars, spare, "2024-05-03");
  ok(*b, "add_session",
     Json::array({{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 160}, {"date", "2024-05-04"}, {"wallet", spare}}}));
  // Each device brings the wallet back at the end of the cycle that finds it
  // deleted under live money; the next cycle takes the restore to the server.
  run_ok(*b);
  EXPECT_EQ(rows_of(*b, wallets_table())[spare]["deleted"], 0) << "B restored it at once";
  run_ok(*a);
  EXPECT_EQ(rows_of(*a, wallets_table())[spare], rows_of(*b, wallets_table())[spare])
      << "A restored the same tombstone on its own to the same version";
  run_ok(*b);
  run_ok(*a);

  Json on_a = everything(*a);
  EXPECT_EQ(on_a, everything(*b));
  EXPECT_EQ(on_a["rows"]["wallets"][spare]["deleted"], 0);
  EXPECT_EQ(on_a["rows"]["wallets"][spare]["name"], "Spare") << "restored as it was";
  EXPECT_EQ(balance_of(on_a, spare)["balance"], 310.0);
  EXPECT_EQ(balance_of(on_a, stars)["balance"], 950.0);
  EXPECT_EQ(on_a["total"], 1260.0);
  EXPECT_EQ(on_a["unassigned"]["balance"], 0.0);
  // The restore is stamped from the tombstone, and it reached the server.
  Json on_server = server_row(fb, "wallets", spare);
  EXPECT_EQ(on_server["deleted"], false);
  EXPECT_EQ(ms_from_stamp(on_server["updated_at"]), deleted_at + 1);
  EXPECT_EQ(a->pending(), 0);
  EXPECT_EQ(b->pending(), 0);

  // The entry can be edited keeping its wallet, and the wallet can no longer go.
  ok(*a, "update_ledger_entry",
     Json::array({deposit, {{"kind", "deposit"}, {"amount", 250}, {"date", "2024-05-02"}, {"wallet", spare}}}));
  EXPECT_EQ(a->call("delete_wallet", Json::array({spare}))["ok"], false);
  run_ok(*a);
  run_ok(*b);
  EXPECT_EQ(everything(*b), everything(*a));
  EXPECT_EQ(balance_of(everything(*b), spare)["balance"], 360.0);
}

// The other order: A deletes "Spare" offline while B books 75 in it and
// syncs first, and C takes B's entry. A's cycle pushes its tombstone before
// its pull of the entries brings B's entry; C pulls that tombstone beside
// the entry it already holds. A and C each restore the wallet to the same
// version, and the server takes it without a conflict.
TEST_F(WalletSync, AWalletDeletedOfflineAfterAnotherDeviceBookedInItComesBack) {
  auto a = device(), b = device(), c = device();
  std::string spare = wallet(*a, "Spare");
  run_ok(*a);
  run_ok(*b);
  ok(*a, "delete_wallet", Json::array({spare}));

  entry(*b, "deposit", 75, spare);
  run_ok(*b);
  run_ok(*c);

  run_ok(*a);
  EXPECT_EQ(server_row(fb, "wallets", spare)["deleted"], true) << "the tombstone went before the entry came";
  EXPECT_EQ(rows_of(*a, wallets_table())[spare]["deleted"], 0) << "A restored it at once";
  EXPECT_EQ(a->pending(), 1) << "A's restore goes with its next cycle";

  run_ok(*c);
  EXPECT_EQ(rows_of(*c, wallets_table())[spare], rows_of(*a, wallets_table())[spare])
      << "C restored the same tombstone on its own to the same version";
  for (auto* d : {a.get(), c.get()}) {
    Json again = run_ok(*d);
    EXPECT_EQ(again["conflicts"], 0) << again.dump();
    EXPECT_EQ(d->pending(), 0);
  }
  run_ok(*b);
  Json all = everything(*a);
  EXPECT_EQ(everything(*b), all);
  EXPECT_EQ(everything(*c), all);
  EXPECT_EQ(balance_of(all, spare)["balance"], 75.0);
  EXPECT_EQ(server_row(fb, "wallets", spare)["deleted"], false);
}

// A makes "Stars" and B "stars", each offline, so that each device holds
// its own as row 1 and the other's as row 2. After sync both are kept and
// listed alike; each stays editable under its name; A merges B's into its
// own, and every device ends with one wallet of 100 + 40 + 10 = 150.
TEST_F(WalletSync, TwinsMadeOnTwoDevicesListAlikeStayEditableAndMergeIntoOne) {
  auto a = device(), b = device();
  std::string upper = wallet(*a, "Stars"), lower = wallet(*b, "stars");
  entry(*a, "deposit", 100, upper);
  entry(*b, "deposit", 40, lower);
  ok(*b, "add_session",
     Json::array({{{"type", "Cash"}, {"buy_in", 20}, {"cash_out", 30}, {"date", "2024-05-02"}, {"wallet", lower}}}));
  run_ok(*a);
  run_ok(*b);
  run_ok(*a);
  Json on_a = everything(*a);
  EXPECT_EQ(on_a, everything(*b)) << "the same order on both devices";
  ASSERT_EQ(on_a["wallets"].size(), 2u);
  EXPECT_EQ(a->call("get_wallets")["twins"], b->call("get_wallets")["twins"]);
  EXPECT_EQ(a->call("get_wallets")["twins"][0].size(), 2u);
  EXPECT_EQ(on_a["total"], 150.0);

  ok(*a, "update_wallet", Json::array({upper, {{"name", "Stars"}, {"kind", "online"}, {"currency", "USD"}}}));
  ok(*b, "update_wallet", Json::array({lower, {{"name", "stars"}, {"kind", "other"}}}));
  run_ok(*a);
  run_ok(*b);
  run_ok(*a);
  EXPECT_EQ(everything(*a), everything(*b));

  Json merged = ok(*a, "merge_wallets", Json::array({lower, upper}));
  EXPECT_EQ(merged["entries"], 1);
  EXPECT_EQ(merged["sessions"], 1);
  run_ok(*a);
  run_ok(*b);
  Json all = everything(*b);
  EXPECT_EQ(everything(*a), all);
  ASSERT_EQ(all["wallets"].size(), 1u);
  EXPECT_EQ(all["wallets"][0]["uuid"], upper);
  EXPECT_EQ(balance_of(all, upper)["balance"], 150.0);
  EXPECT_EQ(all["total"], 150.0);
  EXPECT_EQ(b->call("get_wallets")["twins"], Json::array());
  EXPECT_EQ(a->pending(), 0);
  EXPECT_EQ(b->pending(), 0);
}

// A wallet name and a note holding U+0000, written by another program and
// taken by a server without the checks (PostgreSQL itself refuses them), are
// not applied on the device that pulls them, and it says why.
TEST_F(WalletSync, APulledWalletNameOrNoteHoldingNulIsNotApplied) {
  fb.set_without_checks(true);
  auto a = device(), b = device();
  std::string stars = wallet(*a, "Stars"), cage = wallet(*a, "Cage");
  std::string good = entry(*a, "deposit", 50, stars);
  std::string bad = entry(*a, "deposit", 5, stars);
  {
    Connection conn(a->db_file);
    conn.prepare("UPDATE wallets SET name=? WHERE uuid=?").bind(1, std::string("Ca\0ge", 5)).bind(2, cage).run();
    conn.prepare("UPDATE ledger_entries SET note=? WHERE uuid=?").bind(1, std::string("x\0", 2)).bind(2, bad).run();
    conn.commit();
  }
  run_ok(*a);
  Json pulled = run_ok(*b);
  EXPECT_EQ(pulled["unreadable"], 2);
  EXPECT_NE(pulled["unreadable_message"].get<std::string>().find("must not hold a NUL character"), std::string::npos)
      << pulled.dump();
  Json wallets = b->call("get_wallets")["wallets"];
  ASSERT_EQ(wallets.size(), 1u);
  EXPECT_EQ(wallets[0]["uuid"], stars);
  Json entries = b->call("get_ledger_entries", Json::array({nullptr, 0, 10}))["entries"];
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["uuid"], good);
}

}  // namespace
}  // namespace varnio
