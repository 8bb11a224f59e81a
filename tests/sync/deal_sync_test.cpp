// Staking travels between two devices of one account through the fake
// backend: deals, their entries and a session's pieces converge, a push of
// the version before (which knows none of them) leaves them as they are, a
// pulled deal or entry passes the reading rules, and a server without the
// deals' tables still syncs the rest.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "backend/service_requests.hpp"
#include "base/clock.hpp"
#include "fake_backend.hpp"
#include "store/db.hpp"
#include "sync/pulled_deal_row.hpp"
#include "tests/support/sync_devices.hpp"

namespace varnio {
namespace {

using testing::quick_config;
using testing::SyncDevice;

// Checks, on real device databases and a fake server, that staking data survives a sync round. Two
// devices of one account write through their page calls, sync in turn, and are compared by the raw
// rows in their files as well as by what the page reads. A helper posts straight to the server in
// place of a program that names fewer columns, so what it sends reaches a device only at that
// device's next pull. One test calls the row checks directly, without any sync, and another
// switches the server's deals tables off and on between two cycles.
class DealSync : public testing::OneAccountSyncTest {
 protected:
  // Every row of `table`, tombstones included, by uuid, as the file holds it.
  static std::map<std::string, Json> rows_of(const SyncDevice& d, const std::string& table) {
    Connection conn(d.db_file);
    std::vector<std::string> columns;
    // The columns come from the table itself, so one added later is compared without a change
    // here. `id` and `synced_at` are left out because they belong to one device's file and may
    // differ between equal logs.
    Statement info = conn.prepare("SELECT name FROM pragma_table_info('" + table + "')");
    while (info.step())
      if (info.text(0) != "id" && info.text(0) != "synced_at") columns.push_back(info.text(0));
    std::string list;
    for (const std::string& column : columns) list += (list.empty() ? "" : ",") + column;
    Statement all = conn.prepare("SELECT " + list + " FROM " + table);
    std::map<std::string, Json> rows;
    while (all.step()) {
      Json row = Json::object();
      // Column `col` of the result is `columns[col]` only because the SELECT list was joined from
      // the same vector in the same order.
      for (size_t col = 0; col < columns.size(); ++col) row[columns[col]] = all.json(static_cast<int>(col));
      // Keyed by uuid, two devices' maps compare equal whatever order their rows were written in.
      rows[row["uuid"].get<std::string>()] = row;
    }
    return rows;
  }
  // Sends `row` as a merge on uuid: a column missing from the body keeps the server's value, which
  // is what the erased members rely on. The new `updated_at` makes the push the latest edit, so
  // devices take it at their next pull. `row` is a copy; the caller's stays whole.
  void push_as_older(SyncDevice& d, const std::string& table, Json row, std::initializer_list<const char*> unknown) {
    for (const char* member : unknown) row.erase(member);
    row["updated_at"] = now_iso();
    row["deleted"] = false;
    row["user_id"] = *fb.user_id("a@b.c");
    rest_request(quick_config(fb), "POST", "/" + table + "?on_conflict=uuid", *d.auth->access_token(),
                 Json::array({row}), {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
  }
  static Json entries_of(SyncDevice& d, const std::string& deal) {
    return d.call("get_deal_entries", Json::array({deal, 0, 100}));
  }
};

TEST_F(DealSync, DealsEntriesAndPiecesConvergePastAnOlderProgramsPush) {
  auto a = device(), b = device();
  // The wallet comes first because the payment entry below has to name one: a payment without a
  // wallet breaks the entry rules.
  std::string cage = ok(*a, "add_wallet", Json::array({{{"name", "Cage"}, {"kind", "cash"}}}))["wallet"]["uuid"];
  std::string anna =
      ok(*a, "add_deal", Json::array({{{"name", "Anna"}, {"kind", "sale"}, {"markup", 1.2}}}))["deal"]["uuid"];
  std::string stable = ok(*a, "add_deal", Json::array({{{"name", "Stable"}, {"kind", "backing"}, {"cut", 50},
                                                         {"makeup", 1}}}))["deal"]["uuid"];
  ok(*a, "add_deal_entry", Json::array({{{"deal", anna}, {"kind", "payment_in"}, {"date", "2027-01-04"},
                                         {"amount", 480}, {"wallet", cage}}}));
  ok(*a, "add_session", Json::array({{{"type", "Tournament"}, {"buy_in", 1000}, {"cash_out", 5000},
                                      {"date", "2027-01-04"}, {"pieces", anna + ":40"}}}));
  run_ok(*a);
  EXPECT_EQ(fb.rows("deals").size(), 2u);
  EXPECT_EQ(fb.rows("deal_entries").size(), 1u);
  run_ok(*b);
  EXPECT_EQ(rows_of(*b, "deals"), rows_of(*a, "deals"));
  EXPECT_EQ(rows_of(*b, "deal_entries"), rows_of(*a, "deal_entries"));
  EXPECT_EQ(b->records(), a->records());
  EXPECT_EQ(b->call("get_sessions")[0]["pieces"], anna + ":40");

  // B gives the session a second piece; the version before then edits the
  // same session's cash-out, naming only the columns it knows.
  Json session = b->call("get_sessions")[0];
  // Read before the loop below erases it; the update takes the id as its own argument.
  Json id = session["id"];
  for (const char* member : {"id", "uuid", "updated_at", "deleted", "synced_at"}) session.erase(member);
  session["pieces"] = stable + ":25;" + anna + ":40:1.1";
  ok(*b, "update_session", Json::array({id, session}));
  const std::string pieces = b->call("get_sessions")[0]["pieces"];
  // Pieces are read back ordered by uuid, not as typed: `stable` was given first, yet `anna` leads
  // when its uuid sorts lower. The uuids differ from run to run, so both orders must be accepted.
  EXPECT_EQ(pieces, std::min(anna, stable) == anna ? anna + ":40:1.1;" + stable + ":25"
                                                   : stable + ":25;" + anna + ":40:1.1");
  // B's second piece must be on the server before the older push, or there would be nothing newer
  // for that push to leave alone.
  run_ok(*b);
  Json older = b->call("get_sessions")[0];
  for (const char* member : {"id", "synced_at"}) older.erase(member);
  older["cash_out"] = 0;
  push_as_older(*b, "sessions", older, {"pieces"});
  for (const Json& row : fb.rows())
    if (row["uuid"] == older["uuid"]) EXPECT_EQ(row["pieces"], pieces) << "the older push leaves the pieces";

  // A edits the deal and adds a settlement while B deletes the payment.
  ok(*a, "update_deal", Json::array({anna, {{"name", "Anna K."}, {"kind", "sale"}, {"markup", 1.25}}}));
  ok(*a, "add_deal_entry", Json::array({{{"deal", stable}, {"kind", "settlement"}, {"date", "2027-01-05"},
                                         {"amount", 0}}}));
  ok(*b, "delete_deal_entry", Json::array({entries_of(*b, anna)["entries"][0]["uuid"]}));
  // One round is not enough: A's first run comes before B has sent its deletion, so A learns of it
  // only in the second.
  for (int round = 0; round < 2; ++round) {
    run_ok(*a);
    run_ok(*b);
  }
  EXPECT_EQ(rows_of(*a, "deals"), rows_of(*b, "deals"));
  // Tombstones are part of these rows, so the deleted payment must match on both sides, though the
  // page's total for the deal below is 0.
  EXPECT_EQ(rows_of(*a, "deal_entries"), rows_of(*b, "deal_entries"));
  EXPECT_EQ(a->records(), b->records());
  for (SyncDevice* d : {a.get(), b.get()}) {
    Json deals = d->call("get_deals")["deals"];
    ASSERT_EQ(deals.size(), 2u);
    EXPECT_EQ(deals[0]["name"], "Anna K.");
    EXPECT_EQ(deals[0]["markup"], 1.25);
    EXPECT_EQ(entries_of(*d, anna)["total"], 0);
    EXPECT_EQ(entries_of(*d, stable)["entries"][0]["kind"], "settlement");
    Json record = d->call("get_sessions")[0];
    EXPECT_EQ(record["cash_out"], 0.0) << "the older program's edit arrived";
    EXPECT_EQ(record["pieces"], pieces) << "and the pieces stayed";
  }
}

TEST_F(DealSync, APulledDealOrEntryMustPassTheReadingRules) {
  auto row = [](Json base, Json changes) {
    Json r{{"uuid", "5d2a6c1e-0000-4000-8000-0000000000de"}, {"updated_at", "2027-01-05T10:00:00.000+00:00"},
           {"deleted", false}};
    for (const auto& [key, value] : base.items()) r[key] = value;
    // Changes go in last, so a case can replace the defaults too, as the one with `deleted` 0
    // does. A null change leaves the member present with a null value.
    for (const auto& [key, value] : changes.items()) r[key] = value;
    return r;
  };
  const Json deal{{"name", "Anna"}, {"kind", "sale"}, {"markup", 1.2}, {"archived", 0}};
  const Json entry{{"deal", "d-1"}, {"kind", "payment_in"}, {"date", "2027-01-05"}, {"amount", 480.0}, {"wallet", "w"}};
  const struct {
    bool is_deal;
    Json row;
    const char* says;  // nullptr: applied
  } cases[] = {
      {true, row(deal, {}), nullptr},
      {true, row(deal, {{"kind", "loan"}}), "Kind must be sale, backing or swap."},
      {true, row(deal, {{"markup", 0.5}}), "Markup must be 1 or more."},
      {true, row(deal, {{"cut", 50}}), "Player's cut belongs to a backing deal only."},
      {true, row(deal, {{"archived", "0"}}), "Archived must be"},  // the server's column gives a number
      {true, row(deal, {{"name", nullptr}}), "Name must be text."},
      {false, row(entry, {}), nullptr},
      {false, row(entry, {{"amount", "480"}}), "Amount must be a number."},
      {false, row(entry, {{"amount", -5.0}}), "Amount must be above 0"},
      {false, row(entry, {{"wallet", nullptr}}), "Wallet required"},
      {false, row(entry, {{"deleted", 0}}), "Deleted must be true or false."},
  };
  for (const auto& c : cases) {
    std::optional<std::string> problem = c.is_deal ? pulled_deal_problem(c.row) : pulled_deal_entry_problem(c.row);
    if (!c.says) {
      EXPECT_EQ(problem, std::nullopt) << c.row.dump();
      continue;
    }
    // Stops the test here when a bad row was accepted, since the next line dereferences `problem`.
    ASSERT_TRUE(problem) << c.row.dump();
    // `says` need only be part of the message, so a case may give just its beginning.
    EXPECT_NE(problem->find(c.says), std::string::npos) << c.row.dump() << ": " << *problem;
  }
}

TEST_F(DealSync, AServerWithoutTheDealsTablesStillSyncsTheRest) {
  auto a = device();
  a->add("Cash", 10, 25);
  ok(*a, "add_deal", Json::array({{{"name", "Ben"}, {"kind", "swap"}, {"swap_percent", 5}}}));
  fb.set_without_deals(true);
  Json result = run_ok(*a);
  EXPECT_EQ(result["missing_tables"], Json::array({"deals", "deal_entries"}));
  EXPECT_EQ(fb.rows().size(), 1u);
  // Two records were written and only the session was marked as sent, which leaves 1.
  EXPECT_EQ(a->pending(), 1) << "the deal waits for a server that has its table";
  fb.set_without_deals(false);
  // No edit is made in between: the deal is still pending, and that alone sends it with this
  // cycle.
  result = run_ok(*a);
  EXPECT_EQ(result["missing_tables"], Json::array());
  EXPECT_EQ(fb.rows("deals").size(), 1u);
  EXPECT_EQ(a->pending(), 0);
}

}  // namespace
}  // namespace varnio
