// The fake's checks of the deals, the deal entries and the sessions' pieces
// follow the server's (supabase/migrations/..._varnio_deals.sql): each
// broken rule is refused under the name the server gives it.
#include <gtest/gtest.h>

#include "backend/service_requests.hpp"
#include "fake_backend.hpp"

namespace varnio {
namespace {

// Checks the staking rules on sessions, deals and deal entries by upserting rows into a fake
// backend as a signed-in user. A case holds a table, the changes to that table's valid row and the
// constraint expected to refuse it, or null if the row should be taken. The helper that merges
// changes into a row serves twice: in the case table, to derive faulty backing deals from a good
// one, and in the loop, to build the row that is posted. The loop reads the outcome from whether
// the request throws.
TEST(FakeChecks, TheStakingRulesAreRefusedUnderTheServersNames) {
  fake::FakeBackend fb;
  fb.start();
  BackendConfig config = fb.config();
  config.rest_timeout_s = 2;
  const std::string user_id = fb.create_user("alice@x.y", "pw");
  const std::string token =
      auth_post(config, "/token?grant_type=password", Json{{"email", "alice@x.y"}, {"password", "pw"}})["access_token"];
  // The rows fit together: 40 percent of the 1000 buy-in at a markup of 1.2 is the 480 paid in.
  // The deal is a sale, so the fields of the other kinds are null.
  const Json base = {
      {"sessions", {{"type", "Tournament"}, {"buy_in", 1000}, {"cash_out", 5000}, {"date", "2025-03-14"},
                    {"pieces", "d1:40:1.2"}}},
      {"deals", {{"name", "Anna"}, {"kind", "sale"}, {"markup", 1.2}, {"share", nullptr}, {"cut", nullptr},
                 {"makeup", nullptr}, {"swap_percent", nullptr}, {"start_date", "2025-03-01"},
                 {"end_date", "2025-03-31"}, {"note", nullptr}, {"archived", 0}}},
      {"deal_entries", {{"deal", "d1"}, {"kind", "payment_in"}, {"date", "2025-03-14"}, {"amount", 480},
                        {"wallet", "w1"}, {"note", nullptr}}},
  };
  // Turns the base sale into a valid backing deal. The markup must be cleared because only a sale
  // may have one.
  const Json backing = {{"kind", "backing"}, {"markup", nullptr}, {"share", 100}, {"cut", 50}, {"makeup", 1}};
  // Takes its first argument by value, so base and backing stay unchanged from case to case. Where
  // both have a key, the second wins, nulls included.
  auto with = [](Json a, const Json& b) {
    for (const auto& [key, value] : b.items()) a[key] = value;
    return a;
  };
  struct Case {
    const char* table;
    Json changes;
    const char* refused_by;  // nullptr: taken
  };
  // One constraint covers the whole pieces text. 33.3 + 33.3 + 33.4 is exactly 100 and is taken,
  // while 60 + 40.5 is over. Also refused are d2 ahead of d1, the trailing zero in 40.0 and a
  // markup below 1. A settlement may have amount 0 and no wallet; a payment_in may have neither.
  const Case cases[] = {
      {"sessions", Json::object(), nullptr},
      {"sessions", {{"pieces", nullptr}}, nullptr},
      {"sessions", {{"pieces", "a:33.3;b:33.3;c:33.4"}}, nullptr},
      {"sessions", {{"pieces", "d2:10;d1:10"}}, "sessions_pieces_canonical_within_100_percent"},
      {"sessions", {{"pieces", "d1:40.0"}}, "sessions_pieces_canonical_within_100_percent"},
      {"sessions", {{"pieces", "d1:60;d2:40.5"}}, "sessions_pieces_canonical_within_100_percent"},
      {"sessions", {{"pieces", "d1:10:0.5"}}, "sessions_pieces_canonical_within_100_percent"},
      {"deals", Json::object(), nullptr},
      {"deals", backing, nullptr},
      {"deals", {{"kind", "swap"}, {"markup", nullptr}, {"swap_percent", 5}}, nullptr},
      {"deals", {{"name", " Anna"}}, "deals_name_is_1_to_60_trimmed_characters"},
      {"deals", {{"kind", "loan"}}, "deals_kind_is_sale_backing_or_swap"},
      {"deals", {{"markup", 0.9}}, "deals_markup_at_least_1_for_a_sale_only"},
      {"deals", {{"share", 50}}, "deals_share_above_0_to_100_for_backing_only"},
      {"deals", with(backing, {{"cut", 101}}), "deals_cut_0_to_100_for_backing_only"},
      {"deals", with(backing, {{"makeup", 2}}), "deals_makeup_0_or_1_for_backing_only"},
      {"deals", {{"swap_percent", 5}}, "deals_swap_percent_above_0_to_100_for_a_swap_only"},
      {"deals", {{"start_date", "2025-02-30"}}, "deals_start_date_is_a_calendar_date"},
      {"deals", {{"start_date", "2025-04-01"}}, "deals_start_date_not_after_end_date"},
      {"deals", {{"note", ""}}, "deals_note_1_to_1000_trimmed_characters"},
      {"deals", {{"archived", 2}}, "deals_archived_is_0_or_1"},
      {"deal_entries", Json::object(), nullptr},
      {"deal_entries", {{"kind", "settlement"}, {"amount", 0}, {"wallet", nullptr}}, nullptr},
      {"deal_entries", {{"deal", ""}}, "deal_entries_deal_is_named"},
      {"deal_entries", {{"kind", "refund"}}, "deal_entries_kind_is_known"},
      {"deal_entries", {{"date", "2025-13-01"}}, "deal_entries_date_is_a_calendar_date"},
      {"deal_entries", {{"amount", 2e12}}, "deal_entries_amount_within_1e12"},
      {"deal_entries", {{"amount", 0}}, "deal_entries_amount_above_0_unless_a_settlement"},
      {"deal_entries", {{"wallet", nullptr}}, "deal_entries_money_names_a_wallet"},
      {"deal_entries", {{"note", " x"}}, "deal_entries_note_1_to_1000_trimmed_characters"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Names the table and the changes in a failure message, as the loop's checks share the same
    // source lines for all cases.
    SCOPED_TRACE(std::string(c.table) + " " + c.changes.dump());
    Json row = with(base[c.table], c.changes);
    // Gives the case a row of its own; with merge-duplicates, a reused uuid would turn the insert
    // into an update.
    row["uuid"] = "c" + std::to_string(++n);
    row["user_id"] = user_id;
    row["updated_at"] = "2025-03-14T00:00:00Z";
    row["deleted"] = false;
    try {
      rest_request(config, "POST", std::string("/") + c.table + "?on_conflict=uuid", token, Json::array({row}),
                   {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
      // Reached only if the request did not throw, so a case that names a constraint fails here
      // with "taken".
      EXPECT_EQ(c.refused_by, nullptr) << "taken";
    } catch (const ServiceError& e) {
      // Stops the test on an unexpected refusal, before the null refused_by could be appended to
      // the expected message.
      ASSERT_NE(c.refused_by, nullptr) << e.what();
      EXPECT_EQ(e.code(), "23514");
      EXPECT_EQ(e.what(), "new row for relation \"" + std::string(c.table) + "\" violates check constraint \"" +
                              c.refused_by + "\"");
    }
  }
}

}  // namespace
}  // namespace varnio
