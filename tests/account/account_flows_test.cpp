// Sign-up, code verification, sign-in, resend and sign-out through the bridge
// operations, against the fake backend: result objects member for member,
// what is sent, and which operations nudge a sync.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "account/auth.hpp"
#include "api/api.hpp"
#include "fake_backend.hpp"
#include "tests/support/local_device.hpp"

namespace varnio {
namespace {

using fake::FakeBackend;
using testing::TempDir;

const Json SIGNED_OUT = {{"signed_in", false}, {"email", nullptr}, {"user_id", nullptr}};
// {"ok": true} and the signed-out status members, in order.
const Json OK_SIGNED_OUT = {{"ok", true}, {"signed_in", false}, {"email", nullptr}, {"user_id", nullptr}};

class AccountFlows : public ::testing::Test {
 protected:
  void SetUp() override {
    fb.start();
    BackendConfig config = fb.config();
    config.auth_timeout_s = 1;
    app = assemble_app(testing::paths_in(dir.path()), config, nullptr,
                       [this](const std::string& reason) { nudges.push_back(reason); });
    auth = app->auth.get();
    api = app->api.get();
  }
  Json call(const std::string& op, Json args = Json::array()) { return api->call(op, args); }
  Json signed_in_as(const std::string& email) {
    return Json{{"ok", true}, {"signed_in", true}, {"email", email}, {"user_id", *fb.user_id(email)}};
  }

  FakeBackend fb;
  TempDir dir;
  std::unique_ptr<App> app;
  Auth* auth = nullptr;
  Api* api = nullptr;
  std::vector<std::string> nudges;
};


TEST_F(AccountFlows, SignUpWithCodeThenVerify) {
  Json result = call("auth_sign_up", {"  a@b.c \n", " pw "});
  EXPECT_EQ(result.dump(), (Json{{"ok", true}, {"needs_code", true}, {"email", "a@b.c"}}).dump());
  EXPECT_EQ(Json::parse(fb.requests_to("/auth/v1/signup")[0].body),
            (Json{{"email", "a@b.c"}, {"password", " pw "}}));
  EXPECT_EQ(call("auth_status"), SIGNED_OUT);
  EXPECT_FALSE(std::filesystem::exists(dir / "auth.json"));

  Json wrong = call("auth_verify_code", {"a@b.c", "000000"});
  const Json wrong_code{{"ok", false},
                        {"error", "That code is wrong or has expired \u2014 check the newest e-mail or send a new code."}};
  EXPECT_EQ(wrong, wrong_code);
  EXPECT_TRUE(nudges.empty());

  std::string code = *fb.last_code("a@b.c");
  Json verified = call("auth_verify_code", {" a@b.c ", " " + code + " "});
  EXPECT_EQ(verified.dump(), signed_in_as("a@b.c").dump());
  EXPECT_EQ(Json::parse(fb.requests_to("/auth/v1/verify").back().body),
            (Json{{"type", "signup"}, {"email", "a@b.c"}, {"token", code}}));
  EXPECT_EQ(nudges, std::vector<std::string>{"verify"});
  EXPECT_EQ(call("auth_status")["signed_in"], true);
  // A code used once is refused like a wrong one.
  EXPECT_EQ(call("auth_verify_code", {"a@b.c", code}), wrong_code);
}

TEST_F(AccountFlows, SignUpThatSignsInAtOnceDoesNotNudge) {
  fb.set_confirm_email(false);
  Json result = call("auth_sign_up", {"a@b.c", "pw"});
  EXPECT_EQ(result.dump(), signed_in_as("a@b.c").dump());
  EXPECT_TRUE(nudges.empty());
}

TEST_F(AccountFlows, AnswersWithoutAccessTokenStoreNothing) {
  fb.fail_next("/auth/v1/verify", 200, R"({"user":{"id":"u","email":"a@b.c"}})");
  EXPECT_EQ(call("auth_verify_code", {"a@b.c", "1"}).dump(), OK_SIGNED_OUT.dump());
  fb.fail_next("/auth/v1/token", 200, "{}");
  EXPECT_EQ(call("auth_sign_in", {"a@b.c", "pw"}).dump(), OK_SIGNED_OUT.dump());
  EXPECT_FALSE(std::filesystem::exists(dir / "auth.json"));
}

TEST_F(AccountFlows, SignInAndItsRefusals) {
  fb.create_user("new@b.c", "pw", /*confirmed=*/false);
  Json unconfirmed = call("auth_sign_in", {" new@b.c ", "pw"});
  EXPECT_EQ(unconfirmed.dump(),
            (Json{{"ok", false}, {"needs_code", true}, {"email", "new@b.c"}, {"error", "Email not confirmed"}}).dump());

  fb.fail_next("/auth/v1/token", 400, R"({"msg":"PLEASE CONFIRM YOUR ADDRESS"})");
  EXPECT_EQ(call("auth_sign_in", {"new@b.c", "pw"})["needs_code"], true);

  fb.create_user("a@b.c", "right");
  Json wrong = call("auth_sign_in", {"a@b.c", "wrong"});
  EXPECT_EQ(wrong.dump(), (Json{{"ok", false}, {"error", "Invalid login credentials"}}).dump());
  EXPECT_TRUE(nudges.empty());

  fb.stop();
  Json offline = call("auth_sign_in", {"a@b.c", "right"});
  EXPECT_EQ(offline["ok"], false);
  EXPECT_EQ(offline["error"].get<std::string>().rfind("Offline or unreachable: ", 0), 0u);
  EXPECT_FALSE(offline.contains("needs_code"));
  EXPECT_TRUE(nudges.empty());
}

TEST_F(AccountFlows, SignInSucceedsAndNudges) {
  fb.create_user("a@b.c", " spaced ");
  EXPECT_EQ(call("auth_sign_in", {"a@b.c", "spaced"})["ok"], false);  // the password is sent as given
  Json result = call("auth_sign_in", {"a@b.c", " spaced "});
  EXPECT_EQ(result.dump(), signed_in_as("a@b.c").dump());
  EXPECT_EQ(nudges, std::vector<std::string>{"sign-in"});
}

TEST_F(AccountFlows, ResendCode) {
  call("auth_sign_up", {"a@b.c", "pw"});
  std::string first = *fb.last_code("a@b.c");
  EXPECT_EQ(call("auth_resend_code", {" a@b.c "}).dump(), "{\"ok\":true}");
  EXPECT_EQ(Json::parse(fb.requests_to("/auth/v1/resend")[0].body), (Json{{"type", "signup"}, {"email", "a@b.c"}}));
  EXPECT_TRUE(fb.last_code("a@b.c"));
  (void)first;

  fb.fail_next("/auth/v1/resend", 429, R"({"msg":"For security purposes, you can only request this after 60 seconds."})");
  EXPECT_EQ(call("auth_resend_code", {"a@b.c"}).dump(),
            (Json{{"ok", false}, {"error", "For security purposes, you can only request this after 60 seconds."}}).dump());
}

TEST_F(AccountFlows, SignOut) {
  const Json& signed_out_result = OK_SIGNED_OUT;
  // Without a session: no request.
  EXPECT_EQ(call("auth_sign_out").dump(), signed_out_result.dump());
  EXPECT_TRUE(fb.requests_to("/auth/v1/logout").empty());

  fb.create_user("a@b.c", "pw");
  call("auth_sign_in", {"a@b.c", "pw"});
  std::string token = *auth->access_token();
  EXPECT_EQ(call("auth_sign_out").dump(), signed_out_result.dump());
  auto logout = fb.requests_to("/auth/v1/logout");
  ASSERT_EQ(logout.size(), 1u);
  EXPECT_EQ(logout[0].header("Authorization"), "Bearer " + token);
  EXPECT_EQ(logout[0].target, "/auth/v1/logout?scope=local");
  EXPECT_EQ(logout[0].body, "{}");
  EXPECT_EQ(fb.live_sessions("a@b.c"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "auth.json"));

  // Offline: still signed out.
  call("auth_sign_in", {"a@b.c", "pw"});
  fb.stop();
  EXPECT_EQ(call("auth_sign_out").dump(), signed_out_result.dump());
  EXPECT_EQ(call("auth_status"), SIGNED_OUT);
  EXPECT_FALSE(std::filesystem::exists(dir / "auth.json"));
}

// Auth's /logout without a scope ends every session of the account: the
// other computers would stop syncing at their next refresh.
TEST_F(AccountFlows, SignOutEndsOnlyThisComputersSession) {
  fb.create_user("a@b.c", "pw");
  fb.set_token_lifetime(30);  // counted as expired at once: every access_token() refreshes
  Auth other(fb.config(), dir / "other-auth.json");
  ASSERT_TRUE(other.sign_in("a@b.c", "pw")["ok"]);
  ASSERT_TRUE(call("auth_sign_in", {"a@b.c", "pw"})["ok"]);
  ASSERT_EQ(fb.live_sessions("a@b.c"), 2);

  EXPECT_EQ(call("auth_sign_out").dump(), OK_SIGNED_OUT.dump());
  EXPECT_EQ(fb.live_sessions("a@b.c"), 1);
  EXPECT_TRUE(other.access_token()) << "the other computer can still refresh";
  EXPECT_TRUE(other.signed_in());
}

// Auth refuses /logout with an expired access token (403) and the session
// would live on; the sign-out refreshes first. A refused refresh still signs
// out locally.
TEST_F(AccountFlows, SignOutWithAnExpiredTokenRefreshesFirst) {
  fb.create_user("a@b.c", "pw");
  fb.set_token_lifetime(30);  // counted as expired at once here
  ASSERT_TRUE(call("auth_sign_in", {"a@b.c", "pw"})["ok"]);
  fb.expire_tokens();  // and expired at the server too
  fb.clear_requests();
  EXPECT_EQ(call("auth_sign_out").dump(), OK_SIGNED_OUT.dump());
  std::vector<std::string> sent;
  for (const auto& request : fb.requests()) sent.push_back(request.target);
  EXPECT_EQ(sent, (std::vector<std::string>{"/auth/v1/token?grant_type=refresh_token", "/auth/v1/logout?scope=local"}));
  EXPECT_EQ(fb.live_sessions("a@b.c"), 0);

  ASSERT_TRUE(call("auth_sign_in", {"a@b.c", "pw"})["ok"]);
  fb.revoke_refresh_tokens();
  fb.clear_requests();
  EXPECT_EQ(call("auth_sign_out").dump(), OK_SIGNED_OUT.dump());
  EXPECT_TRUE(fb.requests_to("/auth/v1/logout").empty());
  EXPECT_EQ(call("auth_status"), SIGNED_OUT);
  EXPECT_FALSE(std::filesystem::exists(dir / "auth.json"));
}

// Auth answers a sign-up of a registered address like a new one (no
// identities, no session, no code mailed), so the page must not wait for a code.
TEST_F(AccountFlows, SignUpWithAnAddressThatHasAnAccount) {
  fb.create_user("a@b.c", "pw");
  Json result = call("auth_sign_up", {"a@b.c", "other"});
  EXPECT_EQ(result, (Json{{"ok", false},
                          {"existing_account", true},
                          {"error", "This address already has an account. Sign in instead (if you forgot the "
                                    "password, reset it on the backend's site)."}}));
  EXPECT_FALSE(fb.last_code("a@b.c"));
  EXPECT_EQ(call("auth_status"), SIGNED_OUT);
  EXPECT_TRUE(nudges.empty());
}

TEST_F(AccountFlows, UnwritableSessionFileFailsTheSignInButKeepsTheTokens) {
  fb.create_user("a@b.c", "pw");
  auto blocked = dir / "blocked";
  std::filesystem::create_directories(blocked);
  std::ofstream(blocked / "data");  // a file where the data folder should be
  BackendConfig config = fb.config();
  Auth stuck(config, blocked / "data" / "auth.json");

  Json result = stuck.sign_in("a@b.c", "pw");
  EXPECT_EQ(result["ok"], false);
  EXPECT_NE(result["error"].get<std::string>().find("Could not save the sign-in session"), std::string::npos);
  EXPECT_EQ(stuck.status()["signed_in"], true);
  EXPECT_TRUE(stuck.access_token());
}

}  // namespace
}  // namespace varnio
