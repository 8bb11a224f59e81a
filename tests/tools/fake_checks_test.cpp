// The fake's value checks of the sessions follow the server's: the bound on
// amounts and the hours, and every refusal under the name the server gives
// it, the first by name when a row breaks several.
#include <gtest/gtest.h>

#include "backend/service_requests.hpp"
#include "fake_backend.hpp"

namespace varnio {
namespace {

// Each case lays its changes over one valid row and pushes that row alone, so a refusal can only
// come from the changed columns. A push that returns means taken; a refusal arrives as a
// ServiceError, whose text must name the expected constraint.
TEST(FakeChecks, AmountsBeyondATrillionAreRefusedUnderTheServersNames) {
  fake::FakeBackend fb;
  fb.start();
  BackendConfig config = fb.config();
  config.rest_timeout_s = 2;
  config.auth_timeout_s = 2;
  // The id and the token must belong to the same account, since a row whose user_id names someone
  // else is refused with 403 before its values can be tested.
  const std::string alice_id = fb.create_user("alice@x.y", "pw");
  const std::string alice =
      auth_post(config, "/token?grant_type=password", Json{{"email", "alice@x.y"}, {"password", "pw"}})["access_token"];

  struct Case {
    Json changes;
    const char* refused_by;  // nullptr: taken
  };
  // The bound itself is allowed, with either sign. Doubles near 1e12 lie about 0.00012 apart, so
  // 1000000000000.0002 stays above 1e12 after rounding and must be refused.
  const Case cases[] = {
      {{{"buy_in", 1e12}}, nullptr},
      {{{"buy_in", -1e12}, {"cash_out", 1e12}}, nullptr},
      {{{"cash_out", 0.12345678}}, nullptr},
      {{{"buy_in", 1e308}}, "sessions_buy_in_within_1e12"},
      {{{"buy_in", 1000000000000.0002}}, "sessions_buy_in_within_1e12"},
      {{{"cash_out", -1e13}}, "sessions_cash_out_within_1e12"},
      {{{"hours", 1e13}}, "sessions_hours_within_1e12"},
      {{{"big_blind", 1e13}}, "sessions_big_blind_within_1e12"},
      {{{"expenses", 1e13}}, "sessions_expenses_within_1e12"},
      {{{"small_blind", 1e13}}, "sessions_small_blind_within_1e12"},
      {{{"straddle", 1e13}}, "sessions_straddle_within_1e12"},
      // Both the bounties' and the cash-out's bound broken: the bounties' comes first by name.
      {{{"bounties", 1.5e12}, {"cash_out", 2e12}}, "sessions_bounties_within_1e12"},
      {{{"small_blind", 3}, {"big_blind", 2}}, "sessions_small_blind_finite_0_to_big_blind"},
      {{{"type", ""}}, "sessions_type_is_1_to_40_characters"},
      {{{"date", "2024-02-30"}}, "sessions_date_is_a_calendar_date"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changes.dump());
    // A fresh uuid per case (b1, b2 and so on) makes every push an insert, so no row is merged
    // with an earlier one. big_blind is null here, which lets small_blind 1e13 break its amount
    // bound alone; otherwise the "finite_0_to_big_blind" name, which sorts first, could be
    // reported.
    Json row{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 150}, {"location", "Home"}, {"date", "2025-03-14"},
             {"hours", 2},     {"big_blind", nullptr}, {"field_size", nullptr}, {"uuid", "b" + std::to_string(++n)},
             {"user_id", alice_id}, {"updated_at", "2025-03-14T00:00:00Z"}, {"deleted", false}};
    // Replaces a base column or adds one the base lacks, such as expenses.
    for (const auto& [key, value] : c.changes.items()) row[key] = value;
    try {
      rest_request(config, "POST", "/sessions?on_conflict=uuid", alice, Json::array({row}),
                   {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
      EXPECT_EQ(c.refused_by, nullptr) << "taken";
    } catch (const ServiceError& e) {
      // This must be an ASSERT: it leaves the test before a null refused_by reaches the
      // std::string constructor below.
      ASSERT_NE(c.refused_by, nullptr) << e.what();
      EXPECT_EQ(e.code(), "23514");
      // The std::string on the right makes this compare text, not two pointers.
      EXPECT_EQ(e.what(), "new row for relation \"sessions\" violates check constraint \"" + std::string(c.refused_by) +
                              "\"");
    }
  }
}

TEST(FakeChecks, LedgerAmountsBeyondATrillionAreRefusedUnderTheServersName) {
  fake::FakeBackend fb;
  fb.start();
  BackendConfig config = fb.config();
  config.rest_timeout_s = 2;
  const std::string user_id = fb.create_user("alice@x.y", "pw");
  const std::string token =
      auth_post(config, "/token?grant_type=password", Json{{"email", "alice@x.y"}, {"password", "pw"}})["access_token"];
  // One amount on the bound, one beyond it. Divided by 1e11 they give the distinct uuids e10 and
  // e15, so the second push is an insert too.
  for (double amount : {1e12, 1.5e12}) {
    Json row{{"kind", "deposit"}, {"amount", amount},      {"date", "2025-03-14"},
             {"wallet", "w1"},    {"to_wallet", nullptr}, {"note", nullptr},
             {"uuid", "e" + std::to_string(static_cast<int64_t>(amount / 1e11))},
             {"user_id", user_id}, {"updated_at", "2025-03-14T00:00:00Z"}, {"deleted", false}};
    try {
      rest_request(config, "POST", "/ledger_entries?on_conflict=uuid", token, Json::array({row}),
                   {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
      EXPECT_EQ(amount, 1e12) << "taken beyond the bound";
    } catch (const ServiceError& e) {
      // Fails if the amount on the bound, 1e12, was refused.
      EXPECT_GT(amount, 1e12) << e.what();
      EXPECT_EQ(e.what(), std::string("new row for relation \"ledger_entries\" violates check constraint "
                                      "\"ledger_entries_amount_within_1e12\""));
    }
  }
}

}  // namespace
}  // namespace varnio
