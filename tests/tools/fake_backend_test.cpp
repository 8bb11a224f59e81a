// The fake backend behaves as the real services do where the program relies
// on it: each account sees only its rows; the pull query's filter, order and
// paging under a row cap; upsert with merge and the schema's guard; the
// deletion functions; JWT access tokens; sign-out scopes; and the refusals of
// the real ones.
#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include "backend/service_requests.hpp"
#include "base/clock.hpp"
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
    return auth_post(config, "/token?grant_type=password", Json{{"email", email}, {"password", "pw"}})["access_token"];
  }
  Json record(const std::string& uuid, const std::string& updated_at, const std::string& user) {
    return Json{{"type", "cash"}, {"buy_in", 100}, {"cash_out", 150.5}, {"location", "Home"}, {"date", "2025-03-14"},
                {"hours", 2},     {"big_blind", nullptr}, {"field_size", nullptr}, {"uuid", uuid},
                {"user_id", user}, {"updated_at", updated_at}, {"deleted", false}};
  }
  void push(const std::string& token, const Json& batch) {
    rest_request(config, "POST", "/sessions?on_conflict=uuid", token, batch,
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
  Json all = rest_request(config, "GET", select + "&updated_at=gt.1970-01-01T00:00:00.000Z&order=updated_at.asc&limit=500&offset=0", alice);
  EXPECT_EQ(uuids(all), (std::vector<std::string>{"u1", "u2", "u3"}));
  EXPECT_EQ(all[0].dump(), R"({"uuid":"u1","updated_at":"2025-03-14T09:30:00.1+00:00","deleted":false,"type":"cash",)"
                           R"("buy_in":100.0,"cash_out":150.5,"location":"Home","date":"2025-03-14","hours":2.0,)"
                           R"("big_blind":null,"field_size":null})");
  EXPECT_EQ(all[1]["updated_at"], "2025-03-14T09:30:00.2+00:00");  // converted to UTC

  Json after = rest_request(config, "GET", "/sessions?select=uuid&updated_at=gt.2025-03-14T09:30:00.100Z&order=updated_at.asc,uuid.asc&limit=1&offset=1", alice);
  EXPECT_EQ(uuids(after), std::vector<std::string>{"u3"});
  EXPECT_EQ(uuids(rest_request(config, "GET", "/sessions?select=uuid", bob)), std::vector<std::string>{"b1"});
}

TEST_F(FakeData, UpsertMergesOnUuidAndRespectsOwners) {
  push(alice, {record("u1", "2025-01-01T00:00:00.000Z", alice_id)});
  // The proposed row must pass the table's checks before it meets the stored
  // one (as in PostgreSQL), so even a partial row names the required columns.
  Json changed = {{"uuid", "u1"},   {"updated_at", "2025-01-02T00:00:00.123456Z"}, {"deleted", true}, {"location", nullptr},
                  {"type", "cash"}, {"date", "2025-03-14"}, {"buy_in", 1},     {"cash_out", 2}};
  push(alice, {changed});
  auto rows = fb.rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["deleted"], true);
  EXPECT_EQ(rows[0]["location"], nullptr);
  EXPECT_EQ(rows[0]["hours"], 2.0);  // not sent: kept
  EXPECT_EQ(rows[0]["updated_at"], "2025-01-02T00:00:00.123456+00:00");

  // Without merge-duplicates a second insert conflicts.
  try {
    rest_request(config, "POST", "/sessions?on_conflict=uuid", alice, Json::array({changed}));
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
  EXPECT_TRUE(rest_request(config, "POST", "/rpc/delete_my_data", alice, Json::object()).is_null());
  EXPECT_EQ(fb.rows().size(), 1u);
  EXPECT_TRUE(fb.user_exists("alice@x.y"));
  rest_request(config, "POST", "/rpc/delete_my_account", bob, Json::object());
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

  // A token whose signature does not match is unreadable (PGRST301).
  std::string forged = alice;
  char& first_of_signature = forged[forged.rfind('.') + 1];
  first_of_signature = first_of_signature == 'A' ? 'B' : 'A';
  try {
    rest_request(config, "GET", "/sessions", forged);
    FAIL();
  } catch (const ServiceError& e) {
    EXPECT_EQ(e.status(), 401);
    EXPECT_EQ(e.code(), "PGRST301");
  }

  fb.expire_tokens();
  try {
    rest_request(config, "GET", "/sessions", alice);
    FAIL();
  } catch (const ServiceError& e) {
    EXPECT_EQ(e.status(), 401);
    EXPECT_EQ(e.code(), "PGRST303");
    EXPECT_STREQ(e.what(), "JWT expired");
  }
}

// base64url without padding, as JWT parts are written.
std::string decode_base64url(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    buffer = (buffer << 6) | static_cast<uint32_t>(alphabet.find(c));
    if ((bits += 6) >= 8) out += static_cast<char>((buffer >> (bits -= 8)) & 0xFF);
  }
  return out;
}

TEST_F(FakeData, AccessTokensAreSignedJwtsWithTheAccountsClaims) {
  size_t first = alice.find('.'), second = alice.find('.', first + 1);
  ASSERT_NE(second, std::string::npos);
  Json header = Json::parse(decode_base64url(alice.substr(0, first)));
  Json claims = Json::parse(decode_base64url(alice.substr(first + 1, second - first - 1)));
  EXPECT_EQ(header["alg"], "HS256");
  EXPECT_EQ(claims["sub"], alice_id);
  EXPECT_EQ(claims["role"], "authenticated");
  int64_t now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_NEAR(claims["exp"].get<int64_t>(), now + 3600, 5);
  EXPECT_EQ(decode_base64url(alice.substr(second + 1)).size(), 32u);  // an HMAC-SHA256
}

// A server whose "Max rows" is set answers at most that many rows.
// A pull's pages are read from the rows in (received_at, uuid) order, kept
// from one write to the next; asked with a count, the same query goes
// through every row. Both ways answer the same rows, before and after writes
// that move rows, ties of received_at included.
TEST_F(FakeData, APullPageAnswersTheSameRowsWithOrWithoutTheCount) {
  auto put = [&](const std::string& uuid, const std::string& received, const std::string& user) {
    fb.put_row(Json{{"uuid", uuid}, {"user_id", user}, {"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2},
                    {"date", "2025-01-01"}, {"updated_at", "2025-01-01T00:00:00Z"}, {"received_at", received}});
  };
  put("u5", "2025-01-01T00:00:01Z", alice_id);
  put("u2", "2025-01-01T00:00:02Z", alice_id);  // three with one stamp
  put("u9", "2025-01-01T00:00:02Z", alice_id);
  put("u1", "2025-01-01T00:00:02Z", alice_id);
  put("b1", "2025-01-01T00:00:02Z", bob_id);
  put("u7", "2025-01-01T00:00:03Z", alice_id);
  const std::string pull = "/sessions?select=uuid&order=received_at.asc,uuid.asc";
  const char* const queries[] = {
      "&received_at=gt.2025-01-01T00:00:00Z&limit=2",
      "&received_at=gt.2025-01-01T00:00:01Z&limit=500",
      "&received_at=gte.2025-01-01T00:00:02Z&or=(received_at.gt.2025-01-01T00:00:02Z,"
      "and(received_at.eq.2025-01-01T00:00:02Z,uuid.gt.u2))&limit=2",
      "&received_at=gte.2025-01-01T00:00:02Z&limit=2&offset=2",
      "&received_at=gt.2025-01-01T00:00:03Z&limit=5",
  };
  auto both_ways = [&](const char* step) {
    for (const char* query : queries) {
      Json paged = rest_request(config, "GET", pull + query, alice);
      Json counted = rest_request(config, "GET", pull + query, alice, std::nullopt, {{"Prefer", "count=exact"}});
      EXPECT_EQ(uuids(paged), uuids(counted)) << step << ": " << query;
    }
  };
  both_ways("as put");
  EXPECT_EQ(uuids(rest_request(config, "GET", pull + queries[1], alice)),
            (std::vector<std::string>{"u1", "u2", "u9", "u7"}));
  // A write moves u2 to the end: the next page knows.
  push(alice, {record("u2", "2025-02-01T00:00:00Z", alice_id)});
  both_ways("after a push");
  EXPECT_EQ(uuids(rest_request(config, "GET", pull + queries[1], alice)),
            (std::vector<std::string>{"u1", "u9", "u7", "u2"}));
  fb.set_max_rows(1);
  both_ways("under a row cap");
  EXPECT_EQ(uuids(rest_request(config, "GET", pull + queries[1], alice)), std::vector<std::string>{"u1"});
}

TEST_F(FakeData, MaxRowsCapsEveryAnswer) {
  push(alice, {record("u1", "2025-01-01T00:00:00Z", alice_id), record("u2", "2025-01-02T00:00:00Z", alice_id),
               record("u3", "2025-01-03T00:00:00Z", alice_id)});
  fb.set_max_rows(2);
  EXPECT_EQ(uuids(rest_request(config, "GET", "/sessions?select=uuid&order=uuid.asc&limit=500&offset=0", alice)),
            (std::vector<std::string>{"u1", "u2"}));
  EXPECT_EQ(uuids(rest_request(config, "GET", "/sessions?select=uuid&order=uuid.asc&offset=2", alice)),
            (std::vector<std::string>{"u3"}));
  EXPECT_EQ(uuids(rest_request(config, "GET", "/sessions?select=uuid&order=uuid.asc&limit=1", alice)),
            (std::vector<std::string>{"u1"}));
}

// PostgREST takes a read's schema from Accept-Profile and a write's from
// Content-Profile; without it, the default schema "public" has no such table.
TEST_F(FakeData, EachMethodNeedsOnlyItsOwnProfileHeader) {
  auto status_of = [&](const std::string& method, const char* profile, const std::string& path) {
    HttpRequest request;
    request.method = method;
    request.url = fb.url() + "/rest/v1" + path;
    request.headers = {{"apikey", FakeBackend::ANON_KEY}, {"Authorization", "Bearer " + alice},
                       {"Content-Type", "application/json"}};
    if (profile) request.headers.emplace_back(profile, "varnio");
    if (method == "POST") request.body = path == "/sessions" ? Json::array({record("p1", "2025-01-01T00:00:00Z", alice_id)}).dump() : "{}";
    return http_exchange(request).status;
  };
  EXPECT_EQ(status_of("GET", "Accept-Profile", "/sessions"), 200);
  EXPECT_EQ(status_of("GET", "Content-Profile", "/sessions"), 404);
  EXPECT_EQ(status_of("GET", nullptr, "/sessions"), 404);
  EXPECT_EQ(status_of("POST", "Accept-Profile", "/sessions"), 404);
  EXPECT_EQ(status_of("POST", "Content-Profile", "/sessions"), 201);
  EXPECT_EQ(status_of("POST", nullptr, "/rpc/delete_my_data"), 404);
  EXPECT_EQ(status_of("POST", "Content-Profile", "/rpc/delete_my_data"), 204);
}

TEST_F(FakeData, OnConflictAndResolutionAreHonoured) {
  push(alice, {record("u1", "2025-01-01T00:00:00Z", alice_id)});
  Json newer = Json::array({record("u1", "2025-02-01T00:00:00Z", alice_id)});
  newer[0]["location"] = "Club";
  try {
    rest_request(config, "POST", "/sessions?on_conflict=location", alice, newer,
          {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
    FAIL();
  } catch (const ServiceError& e) {
    EXPECT_EQ(e.status(), 400);
    EXPECT_EQ(e.code(), "42P10");
  }
  rest_request(config, "POST", "/sessions?on_conflict=uuid", alice, newer, {{"Prefer", "resolution=ignore-duplicates"}});
  EXPECT_EQ(fb.rows()[0]["location"], "Home");
  // Without on_conflict the primary key is the conflict target.
  rest_request(config, "POST", "/sessions", alice, newer, {{"Prefer", "resolution=merge-duplicates"}});
  EXPECT_EQ(fb.rows()[0]["location"], "Club");
}

// PostgREST writes the columns a push names: those of the first object (all
// objects must share them) or of the `columns` parameter. An existing row's
// other columns keep their values; a named column missing from an object is null.
TEST_F(FakeData, AnUpsertWritesOnlyTheColumnsItNames) {
  Json full = record("u1", "2025-01-01T00:00:00Z", alice_id);
  full["game"] = "PLO";
  full["notes"] = "first";
  push(alice, {full});
  push(alice, {record("u1", "2025-01-02T00:00:00Z", alice_id)});  // an earlier version's push
  EXPECT_EQ(fb.rows()[0]["game"], "PLO");
  EXPECT_EQ(fb.rows()[0]["notes"], "first");

  Json with_game = record("u1", "2025-01-03T00:00:00Z", alice_id);
  with_game["game"] = "NLH";
  Json batch = Json::array({with_game, record("u2", "2025-01-03T00:00:00Z", alice_id)});
  try {
    push(alice, batch);
    FAIL() << "objects with different keys were taken";
  } catch (const ServiceError& e) {
    EXPECT_EQ(e.status(), 400);
    EXPECT_EQ(e.code(), "PGRST102");
  }
  EXPECT_EQ(fb.rows().size(), 1u);

  // With `columns`, every object gives each named column, null when it lacks it.
  rest_request(config, "POST",
               "/sessions?on_conflict=uuid&columns=uuid,user_id,updated_at,deleted,type,date,buy_in,cash_out,game,notes",
               alice,
        Json::array({with_game, record("u2", "2025-01-03T00:00:00Z", alice_id)}),
        {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
  std::vector<Json> rows = fb.rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["game"], "NLH");
  EXPECT_EQ(rows[0]["notes"], nullptr) << "named and not given: null";
  EXPECT_EQ(rows[0]["location"], "Home") << "not named: kept";
  EXPECT_EQ(rows[1]["location"], nullptr) << "a new row has only what was named";

  // Without the latest migration the detail columns are unknown, as on such a server.
  fb.set_without_details(true);
  try {
    rest_request(config, "GET", "/sessions?select=uuid,game", alice);
    FAIL();
  } catch (const ServiceError& e) {
    EXPECT_EQ(e.code(), "42703");
    EXPECT_STREQ(e.what(), "The server needs the latest Varnio migration");
  }
  Json shown = rest_request(config, "GET", "/sessions?select=*&order=uuid", alice);
  EXPECT_FALSE(shown[0].contains("game"));
  EXPECT_EQ(shown[0]["type"], "cash");
  push(alice, {record("u3", "2025-01-03T00:00:00Z", alice_id)});  // an earlier version still pushes
}

// A session's wallet, sent by HTTP as the current program sends it: kept by
// a push that does not name it (an earlier program's), cleared by one that
// names it null, held to 1 to 64 characters, and compared last on equal stamps.
TEST_F(FakeData, ASessionsWalletOutlivesAPushWithoutItAndFollowsTheServersRules) {
  const std::string stars = "f47ac10b-58cc-4372-a567-0e02b2c3d479";
  auto stored = [&](const std::string& uuid) {
    for (const Json& row : fb.rows())
      if (row["uuid"] == uuid) return row;
    return Json(nullptr);
  };
  Json in_wallet = record("u1", "2025-01-01T00:00:00Z", alice_id);
  in_wallet["tags"] = "tilt";
  in_wallet["wallet"] = stars;
  push(alice, {in_wallet});
  Json earlier = record("u1", "2025-01-02T00:00:00Z", alice_id);  // the first step's columns only
  earlier["cash_out"] = 400;
  push(alice, {earlier});
  EXPECT_EQ(stored("u1")["cash_out"], 400.0);
  EXPECT_EQ(stored("u1")["wallet"], stars) << "a push without the column keeps it";
  EXPECT_EQ(stored("u1")["tags"], "tilt");
  // supabase-js names the columns in `columns`; the wallet is not among them.
  earlier["updated_at"] = "2025-01-03T00:00:00Z";
  earlier["cash_out"] = 500;
  rest_request(config, "POST",
               "/sessions?on_conflict=uuid&columns=\"uuid\",\"user_id\",\"updated_at\",\"deleted\",\"type\","
               "\"buy_in\",\"cash_out\",\"location\",\"date\",\"hours\",\"big_blind\",\"field_size\"",
               alice, Json::array({earlier}), {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
  EXPECT_EQ(stored("u1")["cash_out"], 500.0);
  EXPECT_EQ(stored("u1")["wallet"], stars) << "a push whose columns leave it out keeps it";
  Json cleared = record("u1", "2025-01-04T00:00:00Z", alice_id);
  cleared["wallet"] = nullptr;
  push(alice, {cleared});
  EXPECT_EQ(stored("u1")["wallet"], nullptr) << "a push naming it null clears it";

  struct Case {
    std::string wallet;
    bool taken;
  };
  std::string e_acute = "\xC3\xA9";
  std::string e64, e65;
  for (int i = 0; i < 64; ++i) e64 += e_acute;
  e65 = e64 + e_acute;
  for (const Case& c : {Case{stars, true}, Case{"w", true}, Case{std::string(64, 'w'), true}, Case{e64, true},
                        Case{"", false}, Case{std::string(65, 'w'), false}, Case{e65, false}}) {
    SCOPED_TRACE("wallet of " + std::to_string(c.wallet.size()) + " bytes");
    Json row = record(new_uuid(), "2025-01-01T00:00:00Z", alice_id);
    row["wallet"] = c.wallet;
    try {
      push(alice, Json::array({row}));
      EXPECT_TRUE(c.taken);
      EXPECT_EQ(stored(row["uuid"])["wallet"], c.wallet);
    } catch (const ServiceError& e) {
      EXPECT_FALSE(c.taken) << e.what();
      EXPECT_EQ(e.status(), 400);
      EXPECT_EQ(e.code(), "23514");
      EXPECT_STREQ(e.what(),
                   "new row for relation \"sessions\" violates check constraint \"sessions_wallet_1_to_64_characters\"");
    }
  }

  // Two versions with one stamp, in both orders of arrival: the greater
  // wallet by its bytes wins, no wallet is the lowest, tags decide before it.
  struct Tie {
    const char* name;
    Json a, b;  // {"tags", "wallet"} of each; a must win
  };
  for (const Tie& t : {Tie{"by bytes: lower case after upper case", {nullptr, "b"}, {nullptr, "B"}},
                       Tie{"a wallet above none", {nullptr, "0"}, {nullptr, nullptr}},
                       Tie{"tags before the wallet", {"b", "0"}, {"a", "f"}}}) {
    SCOPED_TRACE(t.name);
    for (bool a_first : {true, false}) {
      std::string uuid = new_uuid();
      auto version = [&](const Json& fields) {
        Json row = record(uuid, "2025-01-05T00:00:00Z", alice_id);
        row["tags"] = fields[0];
        row["wallet"] = fields[1];
        return row;
      };
      push(alice, {version(a_first ? t.a : t.b)});
      push(alice, {version(a_first ? t.b : t.a)});
      EXPECT_EQ(stored(uuid)["wallet"], t.a[1]) << (a_first ? "a first" : "b first");
    }
  }
}

TEST_F(FakeData, BigintColumnTakesOnlyWholeNumbersAsWritten) {
  struct Case {
    Json field_size;
    bool taken;
  };
  for (const Case& c : {Case{12, true}, Case{-3, true}, Case{12.5, false}, Case{12.0, false}, Case{"12", true}}) {
    SCOPED_TRACE(c.field_size.dump());
    Json row = record(new_uuid(), "2025-01-01T00:00:00Z", alice_id);
    row["field_size"] = c.field_size;
    try {
      push(alice, Json::array({row}));
      EXPECT_TRUE(c.taken);
    } catch (const ServiceError& e) {
      EXPECT_FALSE(c.taken);
      EXPECT_EQ(e.status(), 400);
      EXPECT_EQ(e.code(), "22P02");
      EXPECT_EQ(std::string(e.what()).rfind("invalid input syntax for type bigint: ", 0), 0u);
    }
  }
}

// The schema's BEFORE trigger, as the migration defines it.
TEST_F(FakeData, GuardKeepsTheNewerVersionRefusesTheFarFutureAndStampsReceivedAt) {
  auto stored = [&](const std::string& uuid) {
    for (const Json& row : fb.rows())
      if (row["uuid"] == uuid) return row;
    return Json(nullptr);
  };
  Json first = record("u1", "2025-01-02T00:00:00Z", alice_id);
  first["cash_out"] = 1.0;
  first["received_at"] = "2025-01-02T00:00:00Z";
  fb.put_row(first);
  struct Case {
    const char* name;
    const char* updated_at;
    double cash_out;  // sent
    double expected_cash_out;
    bool received_now;
  };
  // For equal stamps the greater content wins (here the cash-out decides);
  // equal contents change nothing, received_at included.
  for (const Case& c : {Case{"older", "2025-01-01T00:00:00Z", 42.0, 1.0, false},
                        Case{"equal, lower", "2025-01-02T00:00:00Z", 0.5, 1.0, false},
                        Case{"equal, the same", "2025-01-02T00:00:00Z", 1.0, 1.0, false},
                        Case{"equal, greater", "2025-01-02T00:00:00Z", 42.0, 42.0, true},
                        Case{"newer", "2025-01-03T00:00:00Z", 43.0, 43.0, true}}) {
    SCOPED_TRACE(c.name);
    Json row = record("u1", c.updated_at, alice_id);
    row["cash_out"] = c.cash_out;
    row["received_at"] = "1999-01-01T00:00:00Z";  // never taken from a client
    push(alice, Json::array({row}));
    EXPECT_EQ(stored("u1")["cash_out"], c.expected_cash_out);
    EXPECT_EQ(stored("u1")["received_at"] != "2025-01-02T00:00:00+00:00", c.received_now);
    EXPECT_NE(stored("u1")["received_at"], "1999-01-01T00:00:00+00:00");
  }
  // A day ahead at most, on insert and update; the batch fails as a whole.
  for (const char* uuid : {"u1", "u-new"}) {
    try {
      push(alice, Json::array({record("u-ok", "2025-01-01T00:00:00Z", alice_id), record(uuid, "9999-12-31T00:00:00Z", alice_id)}));
      FAIL();
    } catch (const ServiceError& e) {
      EXPECT_EQ(e.status(), 400);
      EXPECT_EQ(e.code(), "23514");
    }
  }
  EXPECT_EQ(stored("u-ok"), nullptr);
}

class FakeAuth : public FakeData {};

TEST_F(FakeAuth, LogoutEndsTheSessionsItsScopeNames) {
  struct Case {
    const char* query;
    int ended_own;    // this session
    int ended_other;  // the account's other session
  };
  fb.revoke_refresh_tokens();  // only the two sessions of each case count
  for (const Case& c : {Case{"", 1, 1}, Case{"?scope=global", 1, 1}, Case{"?scope=local", 1, 0},
                        Case{"?scope=others", 0, 1}}) {
    SCOPED_TRACE(c.query);
    std::string mine = token_of("alice@x.y");
    Json other = auth_post(config, "/token?grant_type=password", Json{{"email", "alice@x.y"}, {"password", "pw"}});
    int before = fb.live_sessions("alice@x.y");
    auth_post(config, std::string("/logout") + c.query, Json::object(), mine);
    EXPECT_EQ(fb.live_sessions("alice@x.y"), before - c.ended_own - c.ended_other);
    bool other_alive = true;
    try {
      auth_post(config, "/token?grant_type=refresh_token", Json{{"refresh_token", other["refresh_token"]}});
    } catch (const ServiceError&) {
      other_alive = false;
    }
    EXPECT_EQ(other_alive, c.ended_other == 0);
    fb.revoke_refresh_tokens();
  }
  // An expired access token cannot sign out: Auth answers 403 and the session lives on.
  token_of("bob@x.y");
  std::string expired = token_of("bob@x.y");
  fb.expire_tokens();
  int before = fb.live_sessions("bob@x.y");
  try {
    auth_post(config, "/logout?scope=local", Json::object(), expired);
    FAIL();
  } catch (const ServiceError& e) {
    EXPECT_EQ(e.status(), 403);
  }
  EXPECT_EQ(fb.live_sessions("bob@x.y"), before);
}

TEST_F(FakeAuth, RepeatedSignUpOfAConfirmedAddressRevealsNothing) {
  Json answer = auth_post(config, "/signup", Json{{"email", "alice@x.y"}, {"password", "other"}});
  EXPECT_EQ(answer["identities"], Json::array());
  EXPECT_FALSE(answer.contains("access_token"));
  EXPECT_NE(answer["id"], alice_id);
  EXPECT_FALSE(fb.last_code("alice@x.y"));
  Json fresh = auth_post(config, "/signup", Json{{"email", "new@x.y"}, {"password", "pw"}});
  EXPECT_EQ(fresh["identities"].size(), 1u);
}

TEST_F(FakeAuth, VerifyTakesTheSignupAndEmailTypes) {
  for (const char* type : {"signup", "email"}) {
    SCOPED_TRACE(type);
    std::string email = std::string(type) + "@x.y";
    auth_post(config, "/signup", Json{{"email", email}, {"password", "pw"}});
    Json answer = auth_post(config, "/verify", Json{{"type", type}, {"email", email}, {"token", *fb.last_code(email)}});
    EXPECT_TRUE(answer.contains("access_token"));
  }
  auth_post(config, "/signup", Json{{"email", "magic@x.y"}, {"password", "pw"}});
  EXPECT_THROW(auth_post(config, "/verify", Json{{"type", "magiclink"}, {"email", "magic@x.y"}, {"token", *fb.last_code("magic@x.y")}}),
               ServiceError);
}

}  // namespace
}  // namespace varnio
