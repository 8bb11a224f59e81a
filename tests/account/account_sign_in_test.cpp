// The sign-in session: auth.json, status, and handing out access tokens with
// their refresh (expired, refused, offline, concurrent, overtaken by a sign-out).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "account/auth.hpp"
#include "account/sign_in_values.hpp"
#include "base/calendar.hpp"
#include "fake_backend.hpp"
#include "tests/support/local_device.hpp"

namespace varnio {
namespace {

using fake::FakeBackend;
using testing::TempDir;

// The exact status of a session with nobody signed in. Tests compare it whole, so both identity
// keys must be present and null, and a leftover e-mail or user id fails the comparison as surely
// as a wrong signed_in.
const Json SIGNED_OUT = {{"signed_in", false}, {"email", nullptr}, {"user_id", nullptr}};

void write_text(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// A missing, empty or malformed file makes the parse throw, which fails the calling test, so
// reading also checks that the file is there and holds JSON.
Json read_json(const std::filesystem::path& file) {
  std::ifstream in(file);
  return Json::parse(in);
}

// Gives each test its own backend with one user, plus a path for the session file. Tests build
// Auth objects over that path themselves, so a second instance on the same file stands for a
// restart of the program. Expiry is brought about by storing a short expires_in, not by waiting,
// and races are staged by holding a request at the backend.
class SignInTokens : public ::testing::Test {
 protected:
  void SetUp() override {
    fb.start();
    config = fb.config();
    // Short, so that the test with a 5 second answer delay runs into the time-out after about a
    // second.
    config.auth_timeout_s = 1;
    user_id = fb.create_user("a@b.c", "pw");
  }
  std::unique_ptr<Auth> signed_in_auth() {
    auto auth = std::make_unique<Auth>(config, auth_file);
    // EXPECT, because ASSERT macros return without a value and so compile only in void functions.
    EXPECT_EQ(auth->sign_in("a@b.c", "pw")["ok"], true);
    // Signing in posts to the same token endpoint as a refresh. Without this, refreshes() would
    // start at 1 instead of 0.
    fb.clear_requests();
    return auth;
  }
  // Counts every request to the token endpoint, password sign-ins included, so it equals the
  // number of refreshes only while no sign-in follows the last clearing of the log.
  size_t refreshes() { return fb.requests_to("/auth/v1/token").size(); }

  // Starts a refresh of an expired token on its own thread and returns once
  // the fake backend holds its request; `late` receives what it hands out.
  std::thread start_held_refresh(Auth& auth, std::optional<std::string>& late) {
    // A minute is taken off expires_in, so 60 leaves no lifetime. The refresh token from the
    // earlier sign-in is merged in and stays available for the refresh.
    auth.store_token_answer(Json{{"access_token", "old"}, {"expires_in", 60}});
    // Armed before the thread starts; otherwise the request could pass before the hold is in
    // place.
    fb.hold_next("/auth/v1/token");
    // The thread writes through references, so the caller must keep both objects alive until it
    // has joined, and may read `late` only after that.
    std::thread refresher([&auth, &late] { late = auth.access_token(); });
    EXPECT_TRUE(fb.wait_until_held());
    return refresher;
  }

  FakeBackend fb;
  BackendConfig config;
  std::string user_id;
  TempDir dir;
  // Built from `dir`, so it must be declared after it. The "data" folder does not exist yet, which
  // means storing a session has to create it.
  std::filesystem::path auth_file = dir / "data" / "auth.json";
};

TEST_F(SignInTokens, StoreWritesAPrivateFileThatAnotherInstanceLoads) {
  Auth auth(config, auth_file);
  EXPECT_EQ(auth.status(), SIGNED_OUT);
  Json status = auth.store_token_answer(Json{{"access_token", "at"}, {"refresh_token", "rt"}, {"expires_in", 3600},
                                 {"user", {{"id", "u1"}, {"email", "x@y.z"}}}, {"extra", 1}});
  Json expected = {{"signed_in", true}, {"email", "x@y.z"}, {"user_id", "u1"}};
  EXPECT_EQ(status, expected);

  struct stat info {};
  ASSERT_EQ(::stat(auth_file.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600);
  Json stored = read_json(auth_file);
  EXPECT_EQ(stored["extra"], 1);  // other members kept as sent
  EXPECT_EQ(Auth(config, auth_file).status(), expected);

  // An existing file with wider rights is narrowed when rewritten.
  ::chmod(auth_file.c_str(), 0644);
  auth.store_token_answer(Json{{"access_token", "at2"}});
  ASSERT_EQ(::stat(auth_file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
}

TEST_F(SignInTokens, StoreMergesOverTheSessionAndComputesExpiry) {
  Auth auth(config, auth_file);
  // Taken before the store, and the clock is read again afterwards, so the computed expiry is
  // bracketed however long the store takes.
  int64_t before = system_now_ms();
  auth.store_token_answer(Json{{"access_token", "a1"}, {"refresh_token", "r1"}, {"user", {{"id", "u1"}, {"email", "e"}}}});
  Json first = read_json(auth_file);
  // No expires_in: an hour less a minute from now.
  EXPECT_GE(first["expires_at"].get<int64_t>(), before + 3540 * 1000);
  EXPECT_LE(first["expires_at"].get<int64_t>(), system_now_ms() + 3540 * 1000);

  // A later answer without user or refresh token keeps them; fractions of expires_in are cut.
  auth.store_token_answer(Json{{"access_token", "a2"}, {"expires_in", 120.9}, {"user", nullptr}});
  Json second = read_json(auth_file);
  EXPECT_EQ(second["refresh_token"], "r1");
  EXPECT_EQ(second["user"]["id"], "u1");
  // 120.9 is cut to 120, less the minute's margin gives 60 seconds. Keeping the fraction would
  // give 60.9 and normally overshoot this bound.
  EXPECT_LE(second["expires_at"].get<int64_t>(), system_now_ms() + 60 * 1000);

  // No access token: nothing stored. Unreadable expires_in: fails, nothing stored.
  auth.store_token_answer(Json{{"refresh_token", "r9"}});
  EXPECT_THROW(auth.store_token_answer(Json{{"access_token", "a3"}, {"expires_in", "soon"}}), std::runtime_error);
  Json third = read_json(auth_file);
  EXPECT_EQ(third["access_token"], "a2");
  EXPECT_EQ(third["refresh_token"], "r1");
}

TEST_F(SignInTokens, UnusableFilesLoadAsSignedOut) {
  const std::vector<std::string> contents = {
      "[1,2]", "garbage", "", "\"text\"", "{\"refresh_token\": 5, \"user\": \"me\"}",
      "{\"access_token\": \"at\", \"expires_at\": 99999999999999}",  // no refresh token
      "{\"refresh_token\": \"rt\", \"user\": {\"email\": 7, \"id\": [\"x\"]}, \"expires_at\": \"later\"}",
  };
  // Opening an output stream does not create missing folders, so the parent must exist before the
  // first write.
  std::filesystem::create_directories(auth_file.parent_path());
  for (const auto& text : contents) {
    write_text(auth_file, text);
    Auth auth(config, auth_file);
    Json status = auth.status();
    EXPECT_EQ(status["email"], nullptr) << text;
    EXPECT_EQ(status["user_id"], nullptr) << text;
    // Only the last text holds a refresh token that is a string, and that alone makes a session.
    // Its numeric e-mail and array id still read as null. The text with an access token and a
    // far-off expiry counts as signed out.
    if (text.find("\"rt\"") == std::string::npos) {
      EXPECT_EQ(status, SIGNED_OUT) << text;
      EXPECT_EQ(auth.access_token(), std::nullopt) << text;
    } else {
      EXPECT_EQ(status["signed_in"], true);  // refresh token without user
    }
    EXPECT_TRUE(std::filesystem::exists(auth_file)) << "loading never deletes the file";
  }
}

TEST_F(SignInTokens, ValidTokenNeedsNoRequestAndExpiredOneIsRefreshed) {
  auto auth = signed_in_auth();
  std::string first = *auth->access_token();
  EXPECT_EQ(refreshes(), 0u);

  // An answer with expires_in 60 counts as expired at once: the next call refreshes.
  auth->store_token_answer(Json{{"access_token", first}, {"expires_in", 60}});
  std::optional<std::string> second = auth->access_token();
  ASSERT_TRUE(second);
  EXPECT_NE(*second, first);
  EXPECT_EQ(refreshes(), 1u);
  EXPECT_EQ(auth->access_token(), second);  // valid now: no further request
  EXPECT_EQ(refreshes(), 1u);
}

TEST_F(SignInTokens, RefreshReplacesTokensAndKeepsTheUser) {
  auto auth = signed_in_auth();
  std::string old_access = *auth->access_token();
  std::string old_refresh = read_json(auth_file)["refresh_token"];
  // A session whose expiry is unknown refreshes on first use.
  Json stale = read_json(auth_file);
  stale.erase("expires_at");
  write_text(auth_file, stale.dump());
  // A new instance has to load the edited file, so the missing expiry comes from disk.
  auth = std::make_unique<Auth>(config, auth_file);

  std::optional<std::string> fresh = auth->access_token();
  ASSERT_TRUE(fresh);
  EXPECT_NE(*fresh, old_access);
  EXPECT_EQ(refreshes(), 1u);
  Json body = Json::parse(fb.requests_to("/auth/v1/token")[0].body);
  EXPECT_EQ(body, (Json{{"refresh_token", old_refresh}}));
  EXPECT_EQ(fb.requests_to("/auth/v1/token")[0].target, "/auth/v1/token?grant_type=refresh_token");
  EXPECT_FALSE(fb.requests_to("/auth/v1/token")[0].has_header("Authorization"));

  Json stored = read_json(auth_file);
  EXPECT_EQ(stored["access_token"], *fresh);
  EXPECT_NE(stored["refresh_token"], old_refresh);
  EXPECT_EQ(auth->status()["user_id"], user_id);

  // A refresh answer without user keeps the stored one.
  auth->store_token_answer(Json{{"access_token", "x"}, {"expires_in", 0}});
  // Despite its name, the call here scripts a successful answer: status 200 with new tokens but no
  // user.
  fb.fail_next("/auth/v1/token", 200, R"({"access_token":"no-user","refresh_token":"r2","expires_in":3600})");
  EXPECT_EQ(auth->access_token(), "no-user");
  EXPECT_EQ(auth->status()["email"], "a@b.c");
  EXPECT_EQ(read_json(auth_file)["refresh_token"], "r2");
}

TEST_F(SignInTokens, RefusedRefreshSignsOut) {
  // Each round signs in afresh, because the refusal in the round before removed the session and
  // its file.
  for (int status : {400, 401}) {
    auto auth = signed_in_auth();
    auth->store_token_answer(Json{{"access_token", "old"}, {"expires_in", 60}});
    fb.fail_next("/auth/v1/token", status, R"({"error_description":"Invalid Refresh Token"})");
    EXPECT_EQ(auth->access_token(), std::nullopt);
    EXPECT_EQ(auth->status(), SIGNED_OUT);
    EXPECT_FALSE(std::filesystem::exists(auth_file));
    EXPECT_EQ(auth->access_token(), std::nullopt);
  }
}

TEST_F(SignInTokens, OtherRefreshFailuresKeepTheSessionAndRetry) {
  auto auth = signed_in_auth();
  auth->store_token_answer(Json{{"access_token", "old"}, {"expires_in", 60}});
  // Baseline for the comparison below: none of the three failures may alter the stored tokens or
  // expiry.
  std::string file_before = read_json(auth_file).dump();

  fb.set_delay("/auth/v1/token", std::chrono::seconds(5));  // beyond the 1 s time-out
  EXPECT_EQ(auth->access_token(), std::nullopt);
  // The delay lasts until it is reset, and would make the following requests time out instead of
  // reaching their scripted answers.
  fb.set_delay("/auth/v1/token", std::chrono::milliseconds(0));
  fb.fail_next("/auth/v1/token", 500, R"({"msg":"down"})");
  EXPECT_EQ(auth->access_token(), std::nullopt);
  fb.fail_next("/auth/v1/token", 200, "not json");
  EXPECT_EQ(auth->access_token(), std::nullopt);

  EXPECT_EQ(auth->status()["signed_in"], true);
  EXPECT_EQ(read_json(auth_file).dump(), file_before);
  // One request for each failed call, so a failure is not retried within the same call.
  EXPECT_EQ(refreshes(), 3u);
  EXPECT_TRUE(auth->access_token());  // the next call tries again and succeeds
  EXPECT_EQ(refreshes(), 4u);
}

TEST_F(SignInTokens, ConcurrentCallersShareOneRefresh) {
  auto auth = signed_in_auth();
  auth->store_token_answer(Json{{"access_token", "old"}, {"expires_in", 60}});
  fb.hold_next("/auth/v1/token");

  std::optional<std::string> a, b;
  std::thread first([&] { a = auth->access_token(); });
  ASSERT_TRUE(fb.wait_until_held());
  std::thread second([&] { b = auth->access_token(); });
  // The second caller may arrive before or after the release. Early, it must wait for the refresh
  // under way; late, it must find the new token valid. Both orders have to end with one request
  // and equal tokens.
  fb.release_held();
  first.join();
  second.join();

  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_NE(*a, "old");
  EXPECT_EQ(refreshes(), 1u);
}

TEST_F(SignInTokens, RefreshOvertakenBySignOutStaysForgotten) {
  auto auth = signed_in_auth();
  std::optional<std::string> late;
  std::thread refresher = start_held_refresh(*auth, late);
  // Must complete while the refresh is still held, so signing out cannot wait for a refresh in
  // flight.
  EXPECT_EQ(auth->sign_out()["signed_in"], false);
  fb.release_held();
  refresher.join();

  EXPECT_EQ(late, std::nullopt);
  EXPECT_EQ(auth->status(), SIGNED_OUT);
  EXPECT_FALSE(std::filesystem::exists(auth_file));
}

TEST_F(SignInTokens, RefreshOvertakenBySignInKeepsTheNewAccount) {
  fb.create_user("other@b.c", "pw2");
  auto auth = signed_in_auth();
  std::optional<std::string> late;
  std::thread refresher = start_held_refresh(*auth, late);
  // The hold took only the one request, so this sign-in passes through the same endpoint while the
  // refresh stays held.
  Json signed_in = auth->sign_in("other@b.c", "pw2");
  ASSERT_EQ(signed_in["ok"], true);
  // Read before the release, so that a late refresh answer overwriting the file would show as a
  // different token.
  std::string other_token = read_json(auth_file)["access_token"];
  fb.release_held();
  refresher.join();

  // The overtaken caller gets nothing, not even the new account's token, since it asked on behalf
  // of the earlier session.
  EXPECT_EQ(late, std::nullopt);
  EXPECT_EQ(auth->status()["email"], "other@b.c");
  Json stored = read_json(auth_file);
  EXPECT_EQ(stored["access_token"], other_token);
  EXPECT_EQ(stored["user"]["email"], "other@b.c");
  EXPECT_EQ(auth->access_token(), other_token);
}

TEST_F(SignInTokens, RefusalOfAnOvertakenRefreshDoesNotSignOutTheNewAccount) {
  fb.create_user("other@b.c", "pw2");
  auto auth = signed_in_auth();
  std::optional<std::string> late;
  std::thread refresher = start_held_refresh(*auth, late);
  ASSERT_EQ(auth->sign_in("other@b.c", "pw2")["ok"], true);
  // Comes after the new sign-in and before the release, so the refusal reaches a session that has
  // already been replaced. For the current session a 400 would delete the file; here it must be
  // ignored.
  fb.revoke_refresh_tokens();  // the held refresh is now refused with 400
  fb.release_held();
  refresher.join();

  EXPECT_EQ(late, std::nullopt);
  EXPECT_EQ(auth->status()["email"], "other@b.c");
  EXPECT_EQ(read_json(auth_file)["user"]["email"], "other@b.c");
}

}  // namespace
}  // namespace varnio
