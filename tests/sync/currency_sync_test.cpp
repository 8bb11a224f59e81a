// Currencies travel between two devices of one account through the fake
// backend: the rates (added, changed, deleted, typed on both devices for the
// same day), the sessions' currencies, the wallets' currency labels and a
// transfer's amount received converge, and a push of the version before,
// which knows none of the new columns, leaves them as they are. A pulled
// rate passes the rates' reading rule; a server without the rates table
// still syncs the rest.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "backend/service_requests.hpp"
#include "base/clock.hpp"
#include "fake_backend.hpp"
#include "store/db.hpp"
#include "sync/pulled_ledger_row.hpp"
#include "tests/support/sync_devices.hpp"

namespace varnio {
namespace {

using testing::quick_config;
using testing::SyncDevice;

class CurrencySync : public testing::OneAccountSyncTest {
 protected:
  // Every row of `rates`, tombstones included, by uuid.
  static std::map<std::string, Json> rate_rows(const SyncDevice& d) {
    Connection conn(d.db_file);
    Statement all = conn.prepare("SELECT uuid, date, currency, rate, updated_at, deleted FROM rates");
    std::map<std::string, Json> rows;
    while (all.step())
      rows[all.text(0)] = Json{{"date", all.json(1)}, {"currency", all.json(2)}, {"rate", all.json(3)},
                               {"updated_at", all.json(4)}, {"deleted", all.json(5)}};
    return rows;
  }
  static Json rates_of(SyncDevice& d) { return d.call("get_rates", Json::array({nullptr, 0, 1000})); }
  // A push as the version before this one makes it: the row's members
  // without `unknown`, stamped now.
  void push_as_older(SyncDevice& d, const std::string& table, Json row, std::initializer_list<const char*> unknown) {
    for (const char* member : unknown) row.erase(member);
    row["updated_at"] = now_iso();
    row["deleted"] = false;
    row["user_id"] = *fb.user_id("a@b.c");
    rest_request(quick_config(fb), "POST", "/" + table + "?on_conflict=uuid", *d.auth->access_token(),
                 Json::array({row}), {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
  }
};

TEST_F(CurrencySync, RatesSessionCurrenciesAndWalletCurrenciesConvergePastAnOlderProgramsPush) {
  auto a = device(), b = device();
  ok(*a, "set_player_currency", Json::array({"EUR"}));
  std::string site =
      ok(*a, "add_wallet", Json::array({{{"name", "Site"}, {"kind", "online"}, {"currency", "USD"}}}))["wallet"]["uuid"];
  std::string cage =
      ok(*a, "add_wallet", Json::array({{{"name", "Cage"}, {"kind", "cash"}, {"currency", "€"}}}))["wallet"]["uuid"];
  ok(*a, "add_session", Json::array({{{"type", "Cash"}, {"buy_in", 200}, {"cash_out", 350}, {"date", "2024-05-02"},
                                      {"wallet", site}}}));
  ok(*a, "add_session", Json::array({{{"type", "Cash"}, {"buy_in", 10000}, {"cash_out", 25000},
                                      {"date", "2024-05-03"}, {"currency", "JPY"}}}));
  std::string transfer = ok(*a, "add_ledger_entry",
                            Json::array({{{"kind", "transfer"}, {"amount", 108}, {"date", "2024-05-04"}, {"wallet", site},
                                          {"to_wallet", cage}, {"received_amount", 100}}}))["entry"]["uuid"];
  ok(*a, "save_rate", Json::array({{{"date", "2024-05-01"}, {"currency", "USD"}, {"rate", 1.0785}}}));
  ok(*a, "save_rate", Json::array({{{"date", "2024-05-01"}, {"currency", "JPY"}, {"rate", 167.93}}}));
  run_ok(*a);
  EXPECT_EQ(fb.rows("rates").size(), 2u);
  run_ok(*b);

  EXPECT_EQ(b->records(), a->records());
  EXPECT_EQ(rate_rows(*b), rate_rows(*a));
  Json sessions = b->call("get_sessions");
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0]["currency"], "JPY");
  EXPECT_EQ(sessions[1]["currency"], "USD") << "a session entered in a dollar wallet starts in dollars";
  EXPECT_EQ(b->call("get_wallets")["wallets"][1]["currency"], "USD");
  EXPECT_EQ(b->call("get_wallets")["wallets"][0]["currency"], "€");
  EXPECT_EQ(b->call("get_ledger_entries", Json::array({nullptr, 0, 10}))["entries"][0]["received_amount"], 100.0);
  EXPECT_EQ(b->call("get_currencies")["player_currency"], nullptr) << "the player's currency is each computer's own";

  // The version before edits the dollar session, the transfer and the
  // dollar wallet: it names only the columns it knows.
  Json dollar_session = sessions[1];
  for (const char* member : {"id", "synced_at"}) dollar_session.erase(member);
  dollar_session["cash_out"] = 400;
  push_as_older(*b, "sessions", dollar_session, {"currency"});
  Json entry = b->call("get_ledger_entries", Json::array({nullptr, 0, 10}))["entries"][0];
  entry["note"] = "moved";
  push_as_older(*b, "ledger_entries", entry, {"received_amount"});
  Json wallet = b->call("get_wallets")["wallets"][1];
  wallet["name"] = "Site (old)";
  wallet["archived"] = 0;
  push_as_older(*b, "wallets", wallet, {});
  for (const Json& row : fb.rows())
    if (row["uuid"] == dollar_session["uuid"]) EXPECT_EQ(row["currency"], "USD");
  for (const Json& row : fb.rows("ledger_entries")) EXPECT_EQ(row["received_amount"], 100.0);

  // Both devices take the edits and keep the new columns.
  run_ok(*a);
  run_ok(*b);
  EXPECT_EQ(a->records(), b->records());
  for (SyncDevice* d : {a.get(), b.get()}) {
    Json record = d->call("get_sessions")[1];
    EXPECT_EQ(record["cash_out"], 400.0);
    EXPECT_EQ(record["currency"], "USD");
    Json moved = d->call("get_ledger_entries", Json::array({nullptr, 0, 10}))["entries"][0];
    EXPECT_EQ(moved["note"], "moved");
    EXPECT_EQ(moved["received_amount"], 100.0);
    EXPECT_EQ(d->call("get_wallets")["wallets"][1]["name"], "Site (old)");
    EXPECT_EQ(d->call("get_wallets")["wallets"][1]["currency"], "USD");
  }

  // B corrects a rate and deletes the other; A takes both.
  Json on_b = rates_of(*b)["rates"];
  ASSERT_EQ(on_b.size(), 2u);
  ok(*b, "save_rate", Json::array({{{"date", "2024-05-01"}, {"currency", "USD"}, {"rate", 1.0790}}}));
  ok(*b, "delete_rate", Json::array({on_b[0]["currency"] == "JPY" ? on_b[0]["uuid"] : on_b[1]["uuid"]}));
  run_ok(*b);
  run_ok(*a);
  EXPECT_EQ(rate_rows(*a), rate_rows(*b));
  Json on_a = rates_of(*a);
  ASSERT_EQ(on_a["total"], 1);
  EXPECT_EQ(on_a["rates"][0]["currency"], "USD");
  EXPECT_EQ(on_a["rates"][0]["rate"], 1.0790);

  // Both type a rate for one new day before they sync: both rows reach both
  // devices, and the one stamped later is the one a save changes.
  ok(*a, "save_rate", Json::array({{{"date", "2024-05-06"}, {"currency", "GBP"}, {"rate", 0.8561}}}));
  ok(*b, "save_rate", Json::array({{{"date", "2024-05-06"}, {"currency", "GBP"}, {"rate", 0.8562}}}));
  run_ok(*a);
  run_ok(*b);
  run_ok(*a);
  EXPECT_EQ(rate_rows(*a), rate_rows(*b));
  EXPECT_EQ(rates_of(*a)["total"], 3);
  Json again = ok(*a, "save_rate", Json::array({{{"date", "2024-05-06"}, {"currency", "GBP"}, {"rate", 0.8562}}}));
  EXPECT_EQ(again["changed"], false) << "the row that counts is B's, stamped after A's";
}

TEST_F(CurrencySync, APulledRateMustPassTheRatesReadingRule) {
  auto row = [](Json changes) {
    Json r{{"uuid", "5d2a6c1e-0000-4000-8000-0000000000aa"}, {"updated_at", "2024-05-01T10:00:00.000+00:00"},
           {"deleted", false}, {"date", "2024-05-01"}, {"currency", "USD"}, {"rate", 1.0785}};
    for (const auto& [key, value] : changes.items()) r[key] = value;
    return r;
  };
  const struct {
    Json row;
    const char* says;  // nullptr: applied
  } cases[] = {
      {row(Json::object()), nullptr},
      {row({{"rate", "1.0785"}}), "Rate must be a number."},  // the server's column gives a number
      {row({{"rate", 0}}), "Rate must be above 0."},
      {row({{"currency", "EUR"}}), "Rate currency must not be EUR"},
      {row({{"currency", "usd"}}), "Rate currency must be a currency code"},
      {row({{"currency", "QQQ"}}), "Rate currency must be a currency code"},
      {row({{"date", "2024-5-01"}}), "Rate date must be a real calendar date"},
      {row({{"date", nullptr}}), "Rate date must be text."},
      {row({{"deleted", 0}}), "Deleted must be true or false."},
  };
  for (const auto& c : cases) {
    std::optional<std::string> problem = pulled_rate_problem(c.row);
    if (!c.says) {
      EXPECT_EQ(problem, std::nullopt) << c.row.dump();
      continue;
    }
    ASSERT_TRUE(problem) << c.row.dump();
    EXPECT_NE(problem->find(c.says), std::string::npos) << c.row.dump() << ": " << *problem;
  }

  // A rate the server holds that this program cannot read is counted and left out.
  auto a = device();
  fb.put_row(Json{{"uuid", "s1"}, {"user_id", *fb.user_id("a@b.c")}, {"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2},
                  {"date", "2024-05-01"}});
  ok(*a, "save_rate", Json::array({{{"date", "2024-05-01"}, {"currency", "USD"}, {"rate", 1.08}}}));
  run_ok(*a);
  auto b = device();
  Json result = run_ok(*b);
  EXPECT_EQ(rates_of(*b)["total"], 1);
  EXPECT_EQ(b->call("get_sessions").size(), 1u);
}

TEST_F(CurrencySync, AServerWithoutTheRatesTableStillSyncsTheRest) {
  auto a = device();
  a->add("Cash", 10, 25);
  ok(*a, "save_rate", Json::array({{{"date", "2024-05-01"}, {"currency", "USD"}, {"rate", 1.08}}}));
  fb.set_without_rates(true);
  Json result = run_ok(*a);
  EXPECT_EQ(result["missing_tables"], Json::array({"rates"}));
  EXPECT_EQ(fb.rows().size(), 1u);
  EXPECT_EQ(a->pending(), 1) << "the rate waits for a server that has its table";
  fb.set_without_rates(false);
  result = run_ok(*a);
  EXPECT_EQ(result["missing_tables"], Json::array());
  EXPECT_EQ(fb.rows("rates").size(), 1u);
  EXPECT_EQ(a->pending(), 0);
}

}  // namespace
}  // namespace varnio
