// Refresh tokens that the Auth API rotates: a run killed around a refresh,
// another run of the program refreshing the same sign-in, a sign-in file
// that cannot be written, and a refusal, which signs the device out with a
// clear word and keeps every record that waits to sync.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "account/auth.hpp"
#include "backend/service_requests.hpp"
#include "fake_backend.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/sync_devices.hpp"

namespace varnio {
namespace {

using fake::FakeBackend;
using testing::ChildProcess;
using testing::quick_config;
using testing::SyncDevice;

constexpr const char* TOKEN = "/auth/v1/token";
constexpr const char* SESSIONS = "/rest/v1/sessions";

Json read_json(const std::filesystem::path& file) {
  std::ifstream in(file);
  return Json::parse(in);
}

class RefreshRotation : public varnio::testing::OneAccountSyncTest {
 protected:
  std::filesystem::path auth_file(const SyncDevice& d) const { return d.app->paths.auth_file(); }
  // One whole run of the program on the device's folder: start, sync_now, exit.
  std::vector<std::string> sync_now(const SyncDevice& d) const {
    return {std::string(VARNIO_BUILD_DIR) + "/varnio-device", "--backend-url", fb.url(), "--data",
            d.dir.path().string(), "sync_now"};
  }
  // The refresh grant's answer, or the error code of its refusal.
  Json refresh_with(const std::string& refresh_token) {
    try {
      return auth_post(fb.config(), "/token?grant_type=refresh_token", Json{{"refresh_token", refresh_token}});
    } catch (const ServiceError& e) {
      return Json{{"refused", e.status().value_or(0)}, {"message", e.what()}};
    }
  }

};

// As Auth does it: a replaced refresh token is taken again only while its
// replacement is unused, and then answers with that same replacement; once
// the replacement was used, the old token is refused and the sign-in session
// ends.
TEST_F(RefreshRotation, TheFakeRotatesRefreshTokensAsAuthDoes) {
  Json signed_in = auth_post(fb.config(), "/token?grant_type=password", Json{{"email", "a@b.c"}, {"password", "pw"}});
  const std::string first = signed_in["refresh_token"];
  Json rotated = refresh_with(first);
  const std::string second = rotated["refresh_token"];
  ASSERT_NE(second, first);

  Json again = refresh_with(first);  // the answer was lost: the same replacement again
  EXPECT_EQ(again["refresh_token"], second);
  EXPECT_NE(again["access_token"], rotated["access_token"]);

  Json third = refresh_with(second);
  ASSERT_TRUE(third.contains("refresh_token")) << third.dump();
  EXPECT_EQ(refresh_with(first), (Json{{"refused", 400}, {"message", "Invalid Refresh Token: Already Used"}}));
  // The reuse ended the session: its newest token is refused too.
  EXPECT_EQ(refresh_with(third["refresh_token"])["refused"], 400);
  EXPECT_EQ(fb.live_sessions("a@b.c"), 0);
}

// Killed while the refresh travels: the server has rotated the token, the
// device's file still holds the replaced one. The next run still syncs.
TEST_F(RefreshRotation, AKillAfterTheServerRotatedLeavesADeviceThatSyncs) {
  auto d = device();
  d->add("Cash", 1, 2);
  const std::string stored = read_json(auth_file(*d))["refresh_token"];
  fb.expire_tokens();  // the data API refuses the token: the run refreshes
  fb.clear_requests();

  std::promise<int> killed;
  std::unique_ptr<ChildProcess> run;
  // Killed as its refresh arrives; the fake then rotates the token and
  // answers a closed connection.
  fb.before_request("POST", TOKEN, 0, [&] { killed.set_value(run->kill_now().status); });
  run = std::make_unique<ChildProcess>(sync_now(*d));
  std::future<int> status = killed.get_future();
  ASSERT_EQ(status.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(status.get(), 128 + SIGKILL);
  EXPECT_EQ(fb.requests_to(TOKEN).size(), 1u);
  EXPECT_EQ(read_json(auth_file(*d))["refresh_token"], stored);

  ChildProcess::Ended next = ChildProcess(sync_now(*d)).finish();
  ASSERT_EQ(next.status, 0) << next.output;
  Json result = Json::parse(next.output);
  ASSERT_TRUE(result["ok"]) << next.output;
  EXPECT_EQ(result["pushed"], 1);
  EXPECT_EQ(result["pending"], 0);
  EXPECT_TRUE(d->auth->load()["signed_in"]);
}

// Killed after the refresh answer arrived, while the request that uses the
// new token travels: the new tokens are already in auth.json, so the next
// run goes on from them.
TEST_F(RefreshRotation, AKillAfterTheRefreshAnswerArrivedLeavesADeviceThatSyncs) {
  auto d = device();
  d->add("Cash", 1, 2);
  const std::string stored = read_json(auth_file(*d))["refresh_token"];
  fb.expire_tokens();
  fb.hold_after("GET", SESSIONS, 1);  // the pull again, with the refreshed token

  ChildProcess run(sync_now(*d));
  ASSERT_TRUE(fb.wait_until_held());
  EXPECT_EQ(run.kill_now().status, 128 + SIGKILL);
  fb.release_held();

  Json saved = read_json(auth_file(*d));
  EXPECT_NE(saved["refresh_token"], stored);
  std::vector<fake::LoggedRequest> pulls = fb.requests_to(SESSIONS);
  ASSERT_EQ(pulls.size(), 2u);
  EXPECT_EQ(pulls[1].header("Authorization"), "Bearer " + saved["access_token"].get<std::string>());
  EXPECT_EQ(std::filesystem::status(auth_file(*d)).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  ChildProcess::Ended next = ChildProcess(sync_now(*d)).finish();
  ASSERT_EQ(next.status, 0) << next.output;
  Json result = Json::parse(next.output);
  ASSERT_TRUE(result["ok"]) << next.output;
  EXPECT_EQ(result["pushed"], 1);
}

// Another run of the program (a second window, varnio-call) refreshed the
// same sign-in twice meanwhile: this run takes the newer sign-in from
// auth.json instead of presenting the token those refreshes replaced (which
// would end the sign-in on the server).
TEST_F(RefreshRotation, TokensAnotherRunRefreshedAreTakenFromTheFile) {
  auto d = device();
  d->auth->store_token_answer(Json{{"access_token", "expired"}, {"expires_in", 0}});
  fb.clear_requests();
  Auth other(quick_config(fb), auth_file(*d));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(other.access_token());
    if (i == 0) other.store_token_answer(Json{{"access_token", "expired"}, {"expires_in", 0}});
  }
  const Json newest = read_json(auth_file(*d));
  ASSERT_EQ(fb.requests_to(TOKEN).size(), 2u);

  d->add("Cash", 1, 2);
  Json result = d->sync->run();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(result["pushed"], 1);
  EXPECT_EQ(fb.requests_to(TOKEN).size(), 2u);  // nothing presented by this run
  EXPECT_EQ(read_json(auth_file(*d)), newest);
  EXPECT_EQ(fb.live_sessions("a@b.c"), 1);
  EXPECT_TRUE(other.access_token());
}

// Refreshed tokens that cannot be saved are not used: the file keeps the
// replaced token, which the server still takes while its replacement is
// unused, so the sign-in survives once the file can be written again.
TEST_F(RefreshRotation, RefreshedTokensThatCannotBeSavedAreNotUsed) {
  auto d = device();
  const std::filesystem::path file = auth_file(*d);
  const std::string saved = [&] {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  d->auth->store_token_answer(Json{{"access_token", "expired"}, {"expires_in", 0}});
  // A folder in the file's place: the new file cannot be renamed over it.
  std::filesystem::remove(file);
  std::filesystem::create_directories(file / "blocker");

  EXPECT_EQ(d->auth->access_token(), std::nullopt);
  ASSERT_TRUE(d->auth->refresh_failure());
  EXPECT_NE(d->auth->refresh_failure()->find("Could not save the sign-in session"), std::string::npos);
  EXPECT_TRUE(d->auth->signed_in());

  std::filesystem::remove_all(file);
  std::ofstream(file) << saved;  // writable again (and holding what it held)
  std::optional<std::string> token = d->auth->access_token();
  ASSERT_TRUE(token);
  EXPECT_EQ(d->auth->refresh_failure(), std::nullopt);
  EXPECT_EQ(read_json(file)["access_token"], *token);
  d->add("Cash", 1, 2);
  Json result = d->sync->run();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(result["pushed"], 1);
}

// The server no longer takes the sign-in: the cycle says to sign in again,
// every waiting record stays, and they all go after the next sign-in.
TEST_F(RefreshRotation, ARefusedRefreshSaysToSignInAgainAndKeepsThePendingRecords) {
  auto d = device();
  d->add("Cash", 1, 2);
  d->add("Tournament", 10, 0);
  fb.expire_tokens();
  fb.revoke_refresh_tokens();

  Json result = d->sync->run();
  EXPECT_EQ(result, (Json{{"ok", false}, {"error", SIGN_IN_ENDED}}));
  EXPECT_EQ(d->call("sync_now")["error"], SIGN_IN_ENDED);  // and again, until the player signs in
  EXPECT_EQ(d->pending(), 2);
  EXPECT_EQ(d->records().size(), 2u);
  EXPECT_FALSE(d->auth->signed_in());
  EXPECT_TRUE(fb.rows().empty());

  d->sign_in("a@b.c");
  Json after = d->sync->run();
  ASSERT_TRUE(after["ok"]) << after.dump();
  EXPECT_EQ(after["pushed"], 2);
  EXPECT_EQ(d->pending(), 0);
  EXPECT_EQ(fb.rows().size(), 2u);
}

}  // namespace
}  // namespace varnio
