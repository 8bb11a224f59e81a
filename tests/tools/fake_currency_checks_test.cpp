// The fake's checks of the currency columns and the rates table follow the
// server's (supabase/migrations/..._varnio_currencies.sql): each broken rule
// is refused under the name the server gives it.
#include <gtest/gtest.h>

#include "backend/service_requests.hpp"
#include "fake_backend.hpp"

namespace varnio {
namespace {

// Sends rows to a fake backend over its REST interface and checks which are taken and which are
// refused, down to the constraint's name. The backend is started first, then a user is created and
// signed in, and the token from that sign-in goes with the posted rows. One loop runs the table of
// cases: it lays a case's changes over a valid row of the same table and upserts the result. No
// exception means the row was taken; a ServiceError must name the constraint the case expects.
TEST(FakeChecks, TheCurrencyRulesAreRefusedUnderTheServersNames) {
  fake::FakeBackend fb;
  fb.start();
  BackendConfig config = fb.config();
  config.rest_timeout_s = 2;
  const std::string user_id = fb.create_user("alice@x.y", "pw");
  const std::string token =
      auth_post(config, "/token?grant_type=password", Json{{"email", "alice@x.y"}, {"password", "pw"}})["access_token"];
  // One acceptable row per table, looked up by table name. The ledger row is a transfer because a
  // received amount is refused on other kinds.
  const Json base = {
      {"sessions", {{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 150}, {"date", "2025-03-14"}, {"currency", "JPY"}}},
      {"ledger_entries",
       {{"kind", "transfer"}, {"amount", 100}, {"date", "2025-03-14"}, {"wallet", "w1"}, {"to_wallet", "w2"},
        {"note", nullptr}, {"received_amount", 91.5}}},
      {"wallets", {{"name", "Site"}, {"kind", "online"}, {"currency", "US$"}, {"archived", 0}}},
      {"rates", {{"date", "2025-03-14"}, {"currency", "USD"}, {"rate", 1.0875}}},
  };
  struct Case {
    const char* table;
    Json changes;
    const char* refused_by;  // nullptr: taken
  };
  // Each table opens with its unchanged base row, so a later refusal can be put down to the
  // change. The deposit case clears to_wallet but keeps the 91.5 received from the base row, which
  // is what gets it refused.
  const Case cases[] = {
      {"sessions", Json::object(), nullptr},
      {"sessions", {{"currency", nullptr}}, nullptr},
      {"sessions", {{"currency", "eur"}}, "sessions_currency_is_three_capital_letters"},
      {"sessions", {{"currency", "EURO"}}, "sessions_currency_is_three_capital_letters"},
      {"ledger_entries", Json::object(), nullptr},
      {"ledger_entries", {{"received_amount", 0}}, "ledger_entries_received_amount_above_0_within_1e12"},
      {"ledger_entries", {{"received_amount", 2e12}}, "ledger_entries_received_amount_above_0_within_1e12"},
      {"ledger_entries", {{"kind", "deposit"}, {"to_wallet", nullptr}},
       "ledger_entries_received_amount_only_for_a_transfer"},
      {"wallets", Json::object(), nullptr},
      {"wallets", {{"currency", " EUR"}}, "wallets_currency_is_a_trimmed_label"},
      {"wallets", {{"currency", ""}}, "wallets_currency_is_a_trimmed_label"},
      {"rates", Json::object(), nullptr},
      {"rates", {{"date", "2025-3-14"}}, "rates_date_is_a_calendar_date"},
      {"rates", {{"date", "2025-02-29"}}, "rates_date_is_a_calendar_date"},
      {"rates", {{"currency", "usd"}}, "rates_currency_is_three_capital_letters"},
      {"rates", {{"currency", "EUR"}}, "rates_currency_is_not_the_base"},
      {"rates", {{"rate", 0}}, "rates_rate_is_finite_and_above_0"},
      {"rates", {{"rate", nullptr}}, "rates_rate_is_finite_and_above_0"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.changes.dump());
    Json row = base[c.table];
    // A null in the changes overwrites the base value with null; it does not remove the key.
    for (const auto& [key, value] : c.changes.items()) row[key] = value;
    // The upsert merges on uuid, so a repeated one would update an earlier case's row instead of
    // inserting a new one.
    row["uuid"] = "c" + std::to_string(++n);
    row["user_id"] = user_id;
    row["updated_at"] = "2025-03-14T00:00:00Z";
    row["deleted"] = false;
    try {
      rest_request(config, "POST", std::string("/") + c.table + "?on_conflict=uuid", token, Json::array({row}),
                   {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
      EXPECT_EQ(c.refused_by, nullptr) << "taken";
    } catch (const ServiceError& e) {
      // This has to be an ASSERT: the message below is built from refused_by, and appending a null
      // pointer to a string is undefined.
      ASSERT_NE(c.refused_by, nullptr) << e.what();
      // 23514 is PostgreSQL's SQLSTATE for a violated check constraint.
      EXPECT_EQ(e.code(), "23514");
      EXPECT_EQ(e.what(), "new row for relation \"" + std::string(c.table) + "\" violates check constraint \"" +
                              c.refused_by + "\"");
    }
  }
}

}  // namespace
}  // namespace varnio
