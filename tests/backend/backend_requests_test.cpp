// auth_post and rest_request against the fake backend: URLs, headers, bodies,
// success-body rules and the wording of every failure.
#include <gtest/gtest.h>

#include "backend/service_requests.hpp"
#include "fake_backend.hpp"

namespace varnio {
namespace {

using fake::FakeBackend;

class ServiceRequests : public ::testing::Test {
 protected:
  // Signs a user in through auth_post itself, so each test starts with a token the fake backend
  // issued. The log is cleared last, which lets a test count its own requests from zero.
  void SetUp() override {
    fb.start();
    config = fb.config();
    // One second is enough for a local server and keeps the time-out test short, where the answer
    // is held back for five.
    config.auth_timeout_s = 1;
    config.rest_timeout_s = 1;
    fb.create_user("a@b.c", "pw");
    Json answer = auth_post(config, "/token?grant_type=password", Json{{"email", "a@b.c"}, {"password", "pw"}});
    token = answer["access_token"].get<std::string>();
    fb.clear_requests();
  }

  // The service error a call raises; fails the test when it raises none.
  template <class Call>
  ServiceError error_of(Call call) {
    // Any other exception type passes through and fails the test by itself. ADD_FAILURE records
    // the failure without leaving the function, so a placeholder error still has to be returned.
    try {
      call();
    } catch (const ServiceError& error) {
      return error;
    }
    ADD_FAILURE() << "no ServiceError";
    return ServiceError("none");
  }

  FakeBackend fb;
  BackendConfig config;
  std::string token;
};

struct FailureCase {
  int status;
  std::string body;
  std::string message;
};

TEST_F(ServiceRequests, AuthFailuresAreWordedFromTheBody) {
  // The first usable field gives the message: msg goes before error_description and before
  // message, and both of those go before error. Null, false, 0 and "" count as not given, so the
  // last case falls through to the general wording. So does a body that is not a JSON object, or
  // not JSON.
  const std::vector<FailureCase> cases = {
      {400, R"({"error":"invalid_grant","error_description":"Bad password"})", "Bad password"},
      {400, R"({"msg":"","message":"From message","error":"e"})", "From message"},
      {422, R"({"msg":"First","error_description":"second"})", "First"},
      {400, R"({"error":"only error"})", "only error"},
      {400, R"({"msg":42})", "42"},  // given but not text: its text form
      {502, "<html><body>Bad Gateway</body></html>", "Request failed (502)"},
      {500, R"(["msg","x"])", "Request failed (500)"},
      {500, "17", "Request failed (500)"},
      {503, "", "Request failed (503)"},
      {400, "{\"msg\":\"caf\xe9\"}", "Request failed (400)"},  // not UTF-8
      {401, R"({"msg":null,"error_description":false,"message":0,"error":""})", "Request failed (401)"},
  };
  for (const auto& c : cases) {
    // Replaces one answer on this path, so each case sets up its own failure just before its call.
    fb.fail_next("/auth/v1/resend", c.status, c.body);
    ServiceError error = error_of([&] { auth_post(config, "/resend", Json{{"type", "signup"}}); });
    EXPECT_EQ(error.what(), c.message) << c.body;
    EXPECT_EQ(error.status(), c.status) << c.body;
  }
}

TEST_F(ServiceRequests, DataFailuresAreWordedFromTheBody) {
  const std::string schema =
      "The 'varnio' schema is not exposed through the API (Supabase → Settings → API → Exposed schemas).";
  // Any 404 is worded as the missing schema, whatever its body says, and so is code PGRST106 under
  // other statuses. After that come message, hint and details, with empty or null ones skipped. A
  // code alone is not shown to the user: 409 with only "23505" gives the general wording.
  const std::vector<FailureCase> cases = {
      {404, R"({"message":"Could not find the function"})", schema},
      {404, "not json", schema},
      {400, R"({"code":"PGRST106","message":"The schema must be one of the following: public"})", schema},
      {406, R"({"code":"PGRST106","message":"x"})", schema},
      {400, R"({"code":"23502","message":"null value in column"})", "null value in column"},
      {400, R"({"message":"","hint":"Try this","details":"d"})", "Try this"},
      {500, R"({"message":null,"hint":"","details":"Details"})", "Details"},
      {409, R"({"code":"23505"})", "Request failed (409)"},
      {500, "<html>oops</html>", "Request failed (500)"},
      {500, "[]", "Request failed (500)"},
  };
  for (const auto& c : cases) {
    fb.fail_next("/rest/v1/sessions", c.status, c.body);
    ServiceError error = error_of([&] { rest_request(config, "GET", "/sessions?select=uuid", token); });
    EXPECT_EQ(error.what(), c.message) << c.body;
    EXPECT_EQ(error.status(), c.status) << c.body;
  }
}

TEST_F(ServiceRequests, SuccessBodies) {
  fb.fail_next("/auth/v1/resend", 204, "");
  // An answer without a body counts as an empty object for auth_post, so callers can look up
  // fields without a special case.
  EXPECT_EQ(auth_post(config, "/resend", Json::object()), Json::object());

  fb.fail_next("/auth/v1/resend", 200, "  \n");
  // White space is not an empty body: auth_post tries to read it as JSON and fails. rest_request
  // takes the same body as null, as the next block shows.
  ServiceError blank = error_of([&] { auth_post(config, "/resend", Json::object()); });
  EXPECT_EQ(std::string(blank.what()).rfind("Offline or unreachable: ", 0), 0u) << blank.what();
  // No status means that no usable answer came, although the server did send 200. A caller can
  // thus tell this case from a refusal by the backend.
  EXPECT_FALSE(blank.status());

  fb.fail_next("/rest/v1/sessions", 200, "  \n");
  EXPECT_TRUE(rest_request(config, "GET", "/sessions", token).is_null());
  fb.fail_next("/rest/v1/sessions", 200, "[]");
  EXPECT_EQ(rest_request(config, "GET", "/sessions", token), Json::array());

  // HTML, JSON that breaks off and a text that is not UTF-8: a success status does not help when
  // the body cannot be read, in either function.
  for (const std::string body : {"<html>ok</html>", "{\"a\":", "\"caf\xe9\""}) {
    fb.fail_next("/rest/v1/sessions", 200, body);
    ServiceError error = error_of([&] { rest_request(config, "GET", "/sessions", token); });
    EXPECT_EQ(std::string(error.what()).rfind("Offline or unreachable: ", 0), 0u) << error.what();
    EXPECT_FALSE(error.status());
    fb.fail_next("/auth/v1/resend", 201, body);
    EXPECT_FALSE(error_of([&] { auth_post(config, "/resend", Json::object()); }).status());
  }
}

TEST_F(ServiceRequests, RequestsCarryTheirHeadersAndBodies) {
  auth_post(config, "/resend", Json{{"type", "signup"}, {"email", "a@b.c"}});
  rest_request(config, "POST", "/rpc/delete_my_data", token, Json::object());
  rest_request(config, "GET", "/sessions?select=uuid&updated_at=gt.1970-01-01T00:00:00.000Z", token);

  auto log = fb.requests();
  // Stops the test here if a request is missing, since the entries are read by index below.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].target, "/auth/v1/resend");
  // Without a token the header is left out altogether, not sent empty. The project key goes along
  // in either case.
  EXPECT_FALSE(log[0].has_header("Authorization"));
  EXPECT_EQ(log[0].header("apikey"), FakeBackend::ANON_KEY);
  EXPECT_EQ(log[0].header("Content-Type"), "application/json");
  EXPECT_EQ(Json::parse(log[0].body), (Json{{"type", "signup"}, {"email", "a@b.c"}}));

  EXPECT_EQ(log[1].target, "/rest/v1/rpc/delete_my_data");
  // An empty object is still a body and is sent as "{}", unlike the GET below, which was given
  // none.
  EXPECT_EQ(log[1].body, "{}");
  EXPECT_EQ(log[2].method, "GET");
  EXPECT_EQ(log[2].target, "/rest/v1/sessions?select=uuid&updated_at=gt.1970-01-01T00:00:00.000Z");
  EXPECT_EQ(log[2].body, "");
  for (const auto& data_request : {log[1], log[2]}) {
    EXPECT_EQ(data_request.header("Authorization"), "Bearer " + token);
    EXPECT_EQ(data_request.header("Accept-Profile"), "varnio");
    EXPECT_EQ(data_request.header("Content-Profile"), "varnio");
    EXPECT_EQ(data_request.header("Content-Type"), "application/json");
  }

  // With a token, the auth request names it.
  auth_post(config, "/logout", Json::object(), token);
  EXPECT_EQ(fb.requests().back().header("Authorization"), "Bearer " + token);
}

TEST(ServiceHeaders, OrderAndMergeOfExtraHeaders) {
  BackendConfig config;
  config.anon_key = "key";
  // The list is compared entry by entry, so the order of the headers is part of what is checked.
  HeaderList expected_auth = {{"Content-Type", "application/json"}, {"apikey", "key"}};
  EXPECT_EQ(auth_headers(config, std::nullopt), expected_auth);
  expected_auth.emplace_back("Authorization", "Bearer t");
  EXPECT_EQ(auth_headers(config, "t"), expected_auth);

  // An extra header whose name matches, regardless of case, replaces the value in place and keeps
  // the existing spelling: "content-type" changes the fifth entry to text/plain. A new name such
  // as Prefer goes to the end.
  HeaderList merged = rest_headers(config, "t", {{"Prefer", "resolution=merge-duplicates,return=minimal"},
                                                 {"content-type", "text/plain"}});
  HeaderList expected = {{"apikey", "key"},
                         {"Authorization", "Bearer t"},
                         {"Accept-Profile", "varnio"},
                         {"Content-Profile", "varnio"},
                         {"Content-Type", "text/plain"},
                         {"Prefer", "resolution=merge-duplicates,return=minimal"}};
  EXPECT_EQ(merged, expected);
}

TEST_F(ServiceRequests, TransportFailuresAreOffline) {
  // The server waits longer than the time-out for data.
  fb.set_delay("/rest/v1/sessions", std::chrono::seconds(5));
  ServiceError slow = error_of([&] { rest_request(config, "GET", "/sessions", token); });
  EXPECT_EQ(std::string(slow.what()).rfind("Offline or unreachable: ", 0), 0u) << slow.what();
  EXPECT_FALSE(slow.status());
  // The message may be shown or logged, so the token must not appear in it. The same is checked
  // for the password below.
  EXPECT_EQ(std::string(slow.what()).find(token), std::string::npos);
  // Takes the delay away again so that it cannot hold up anything later in this test.
  fb.set_delay("/rest/v1/sessions", std::chrono::milliseconds(0));

  // Headers, then the connection closes before the body.
  fb.drop_next("/auth/v1/token");
  ServiceError dropped = error_of([&] {
    auth_post(config, "/token?grant_type=password", Json{{"email", "a@b.c"}, {"password", "secret-pw"}});
  });
  EXPECT_EQ(std::string(dropped.what()).rfind("Offline or unreachable: ", 0), 0u) << dropped.what();
  EXPECT_EQ(std::string(dropped.what()).find("secret-pw"), std::string::npos);

  // Nobody listening.
  fb.stop();
  // The server is stopped only now because the two failures above need it running. A refused
  // connection gets the same prefix and also carries no status.
  ServiceError refused = error_of([&] { auth_post(config, "/resend", Json::object()); });
  EXPECT_EQ(std::string(refused.what()).rfind("Offline or unreachable: ", 0), 0u) << refused.what();
  EXPECT_FALSE(refused.status());

  // A default configuration names no backend. It gets a reason of its own behind the usual prefix,
  // so a build without a backend can be told from a lost connection.
  BackendConfig unconfigured;
  EXPECT_EQ(std::string(error_of([&] { auth_post(unconfigured, "/resend", Json::object()); }).what()),
            "Offline or unreachable: no backend is configured in this build");
}

}  // namespace
}  // namespace varnio
