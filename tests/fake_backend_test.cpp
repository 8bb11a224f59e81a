// The fake backend's data API behaves as the sync engine relies on: each
// account sees only its rows; the pull query's filter, order and paging;
// upsert with merge; the deletion functions; and the refusals of the real one.
#include <gtest/gtest.h>

#include "backend/service_requests.hpp"
#include "fake_backend.hpp"

namespace varnio {
namespace {

using fake::FakeBackend;

class FakeData : public ::testing::Test {
 protected:
  void SetUp() override {
    fb.start();
    config = fb.config();
    config.rest_timeout_s = 2;
    config.auth_timeout_s = 2;
    alice_id = fb.create_user("alice@x.y", "pw");
    bob_id = fb.create_user("bob@x.y", "pw");
    alice = token_of("alice@x.y");
    bob = token_of("bob@x.y");
  }
  std::string token_of(const std::string& email) {
    return _auth_post(config, "/token?grant_type=password", Json{{"email", email}, {"password", "pw"}})["access_token"];
  }
  Json record(const std::string& uuid, const std::string& updated_at, const std::string& user) {
    return Json{{"type", "cash"}, {"buy_in", 100}, {"cash_out", 150.5}, {"location", "Home"}, {"date", "2025-03-14"},
                {"hours", 2},     {"big_blind", nullptr}, {"field_size", nullptr}, {"uuid", uuid},
                {"user_id", user}, {"updated_at", updated_at}, {"deleted", false}};
  }
  void push(const std::string& token, const Json& batch) {
    _rest(config, "POST", "/sessions?on_conflict=uuid", token, batch,
          {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
  }
  std::vector<std::string> uuids(const Json& page) {
    std::vector<std::string> out;
    for (const auto& row : page) out.push_back(row["uuid"]);
    return out;
  }

  FakeBackend fb;
  BackendConfig config;
  std::string alice_id, bob_id, alice, bob;
};

TEST_F(FakeData, PullSeesOnlyTheCallersRowsInTimeOrderPageByPage) {
  push(alice, {record("u3", "2025-03-14T09:30:00.300Z", alice_id), record("u1", "2025-03-14T09:30:00.100Z", alice_id),
               record("u2", "2025-03-14T10:30:00.200+01:00", alice_id)});
  push(bob, {record("b1", "2025-03-14T09:30:00.150Z", bob_id)});

  const std::string select = "/sessions?select=uuid,updated_at,deleted,type,buy_in,cash_out,location,date,hours,"
                             "big_blind,field_size";
  Json all = _rest(config, "GET", select + "&updated_at=gt.1970-01-01T00:00:00.000Z&order=updated_at.asc&limit=500&offset=0", alice);
  EXPECT_EQ(uuids(all), (std::vector<std::string>{"u1", "u2", "u3"}));
  EXPECT_EQ(all[0].dump(), R"({"uuid":"u1","updated_at":"2025-03-14T09:30:00.1+00:00","deleted":false,"type":"cash",)"
                           R"("buy_in":100.0,"cash_out":150.5,"location":"Home","date":"2025-03-14","hours":2.0,)"
                           R"("big_blind":null,"field_size":null})");
  EXPECT_EQ(all[1]["updated_at"], "2025-03-14T09:30:00.2+00:00");  // converted to UTC

  Json after = _rest(config, "GET", "/sessions?select=uuid&updated_at=gt.2025-03-14T09:30:00.100Z&order=updated_at.asc,uuid.asc&limit=1&offset=1", alice);
  EXPECT_EQ(uuids(after), std::vector<std::string>{"u3"});
  EXPECT_EQ(uuids(_rest(config, "GET", "/sessions?select=uuid", bob)), std::vector<std::string>{"b1"});
}

TEST_F(FakeData, UpsertMergesOnUuidAndRespectsOwners) {
  push(alice, {record("u1", "2025-01-01T00:00:00.000Z", alice_id)});
  Json changed = {{"uuid", "u1"}, {"updated_at", "2025-01-02T00:00:00.123456Z"}, {"deleted", true}, {"location", nullptr}};
  push(alice, {changed});
  auto rows = fb.rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["deleted"], true);
  EXPECT_EQ(rows[0]["location"], nullptr);
  EXPECT_EQ(rows[0]["type"], "cash");  // not sent: kept
  EXPECT_EQ(rows[0]["updated_at"], "2025-01-02T00:00:00.123456+00:00");

  // Without merge-duplicates a second insert conflicts.
  try {
    _rest(config, "POST", "/sessions?on_conflict=uuid", alice, Json::array({changed}));
    FAIL();
  } catch (const ServiceError& e) {
    EXPECT_EQ(e.status(), 409);
  }
  // Another account can neither take over the uuid nor write rows for someone else.
  for (const Json& batch : {Json::array({record("u1", "2025-02-01T00:00:00.000Z", bob_id)}),
                            Json::array({record("b9", "2025-02-01T00:00:00.000Z", alice_id)})}) {
    try {
      push(bob, batch);
      FAIL();
    } catch (const ServiceError& e) {
      EXPECT_EQ(e.status(), 403);
    }
  }
  EXPECT_EQ(fb.rows().size(), 1u);
}

TEST_F(FakeData, DeletionFunctions) {
  push(alice, {record("u1", "2025-01-01T00:00:00.000Z", alice_id)});
  push(bob, {record("b1", "2025-01-01T00:00:00.000Z", bob_id)});
  EXPECT_TRUE(_rest(config, "POST", "/rpc/delete_my_data", alice, Json::object()).is_null());
  EXPECT_EQ(fb.rows().size(), 1u);
  EXPECT_TRUE(fb.user_exists("alice@x.y"));
  _rest(config, "POST", "/rpc/delete_my_account", bob, Json::object());
  EXPECT_TRUE(fb.rows().empty());
  EXPECT_FALSE(fb.user_exists("bob@x.y"));
}

TEST_F(FakeData, RefusesWhatTheRealServiceRefuses) {
  auto status_of = [&](HttpRequest request) {
    request.url = fb.url() + "/rest/v1/sessions?select=uuid";
    request.method = "GET";
    return http_exchange(request).status;
  };
  HeaderList good = rest_headers(config, alice, {});
  EXPECT_EQ(status_of({.headers = good}), 200);
  HeaderList no_key(good.begin() + 1, good.end());
  EXPECT_EQ(status_of({.headers = no_key}), 401);
  EXPECT_EQ(status_of({.headers = rest_headers(config, "forged", {})}), 401);
  HeaderList public_schema = rest_headers(config, alice, {{"Accept-Profile", "public"}});
  EXPECT_EQ(status_of({.headers = public_schema}), 406);

  fb.expire_tokens();
  try {
    _rest(config, "GET", "/sessions", alice);
    FAIL();
  } catch (const ServiceError& e) {
    EXPECT_EQ(e.status(), 401);
    EXPECT_STREQ(e.what(), "JWT expired");
  }
}

}  // namespace
}  // namespace varnio
