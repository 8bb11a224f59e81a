#include "account/auth.hpp"

#include "account/sign_in_file.hpp"
#include "account/sign_in_values.hpp"
#include "backend/service_requests.hpp"
#include "base/calendar.hpp"

namespace varnio {

Auth::Auth(BackendConfig config, std::filesystem::path auth_file)
    : config_(std::move(config)), auth_file_(std::move(auth_file)) {
  load();
}

Json Auth::load() {
  std::optional<Json> stored = read_sign_in_file(auth_file_);
  {
    std::lock_guard lock(state_mutex_);
    if (stored) refresh_failure_.reset();
    sign_in_ = stored ? std::make_shared<const Json>(std::move(*stored)) : nullptr;
    ++generation_;
  }
  return status();
}

Auth::Snapshot Auth::snapshot() const {
  std::lock_guard lock(state_mutex_);
  return Snapshot{sign_in_, generation_};
}

bool Auth::store_answer(const Json& answer, std::optional<uint64_t> expected_generation) {
  std::lock_guard lock(state_mutex_);
  if (expected_generation && *expected_generation != generation_) return false;
  if (!answer.is_object() || !text_member(answer, "access_token")) return true;  // nothing to store
  auto next = std::make_shared<const Json>(merge_token_answer(sign_in_.get(), answer, system_now_ms()));
  if (expected_generation) {
    // A refresh: the Auth API has replaced the refresh token, and it takes
    // the replaced one again only while the new one is unused. So the new
    // tokens go to disk before this run uses them: a run that ends before
    // that (or cannot write) still holds the replaced token, which gets the
    // current one back; a run that used unsaved tokens would leave a file the
    // server refuses.
    write_sign_in_file(auth_file_, *next);
    sign_in_ = next;
    ++generation_;
    refresh_failure_.reset();
  } else {
    // A sign-in: memory first, so a failed write still leaves it in use.
    sign_in_ = next;
    ++generation_;
    refresh_failure_.reset();
    write_sign_in_file(auth_file_, *next);
  }
  return true;
}

bool Auth::forget(std::optional<uint64_t> expected_generation, std::optional<std::string> reason) {
  std::lock_guard lock(state_mutex_);
  if (expected_generation && *expected_generation != generation_) return false;
  sign_in_ = nullptr;
  ++generation_;
  refresh_failure_ = std::move(reason);
  remove_sign_in_file(auth_file_);
  return true;
}

bool Auth::adopt_stored_sign_in(const Snapshot& seen, const std::string& held) {
  std::optional<Json> stored = read_sign_in_file(auth_file_);
  if (!stored) return false;
  std::optional<std::string> token = text_member(*stored, "refresh_token");
  if (!token || *token == held) return false;
  std::lock_guard lock(state_mutex_);
  if (seen.generation != generation_) return false;
  sign_in_ = std::make_shared<const Json>(std::move(*stored));
  ++generation_;
  return true;
}

void Auth::note_refresh_failure(std::optional<std::string> failure) {
  std::lock_guard lock(state_mutex_);
  refresh_failure_ = std::move(failure);
}

std::optional<std::string> Auth::refresh_failure() const {
  std::lock_guard lock(state_mutex_);
  return refresh_failure_;
}

Json Auth::store_token_answer(const Json& answer) {
  store_answer(answer, std::nullopt);
  return status();
}

Json Auth::status() const {
  SignIn sign_in = snapshot().sign_in;
  Json status = {{"signed_in", false}, {"email", nullptr}, {"user_id", nullptr}};
  if (!sign_in) return status;
  status["signed_in"] = text_member(*sign_in, "refresh_token").has_value();
  if (auto user = sign_in->find("user"); user != sign_in->end() && user->is_object()) {
    if (auto email = text_member(*user, "email")) status["email"] = *email;
    if (auto id = text_member(*user, "id")) status["user_id"] = *id;
  }
  return status;
}

bool Auth::signed_in() const {
  SignIn sign_in = snapshot().sign_in;
  return sign_in && text_member(*sign_in, "refresh_token");
}

namespace {
// The sign-in's access token while it is unexpired.
std::optional<std::string> valid_access_token(const Json& sign_in) {
  auto token = text_member(sign_in, "access_token");
  if (token && system_now_ms() < expires_at_ms(sign_in)) return token;
  return std::nullopt;
}
}  // namespace

std::optional<std::string> Auth::access_token() {
  Snapshot seen = snapshot();
  if (!seen.sign_in || !text_member(*seen.sign_in, "refresh_token")) return std::nullopt;
  if (auto token = valid_access_token(*seen.sign_in)) return token;  // the common path: no lock

  std::lock_guard refreshing(refresh_lock_);
  seen = snapshot();
  if (!seen.sign_in || !text_member(*seen.sign_in, "refresh_token")) return std::nullopt;
  // Another caller may have refreshed while this one waited.
  if (auto token = valid_access_token(*seen.sign_in)) return token;
  return refresh(seen);
}

std::optional<std::string> Auth::access_token_replacing(const std::string& refused) {
  std::lock_guard refreshing(refresh_lock_);
  Snapshot seen = snapshot();
  if (!seen.sign_in || !text_member(*seen.sign_in, "refresh_token")) return std::nullopt;
  auto current = text_member(*seen.sign_in, "access_token");
  if (current && *current != refused) return current;  // already replaced meanwhile
  return refresh(seen);
}

std::optional<std::string> Auth::refresh(Snapshot seen) {
  // Another run of the program (a second window, varnio-call) may have
  // refreshed this sign-in since this one read auth.json. Presenting the
  // token it replaced would end the sign-in on the server once the
  // replacement is in use, so the newer tokens of the file are taken first.
  if (adopt_stored_sign_in(seen, *text_member(*seen.sign_in, "refresh_token"))) {
    seen = snapshot();
    if (!seen.sign_in || !text_member(*seen.sign_in, "refresh_token")) return std::nullopt;
    if (auto token = valid_access_token(*seen.sign_in)) return token;
  }
  try {
    Json body = {{"refresh_token", *text_member(*seen.sign_in, "refresh_token")}};
    Json answer = auth_post(config_, "/token?grant_type=refresh_token", body);
    // A sign-in or sign-out while the request travelled wins: the answer is
    // dropped, and the caller tries again later with whatever is current.
    if (!store_answer(answer, seen.generation)) return std::nullopt;
    SignIn now = snapshot().sign_in;
    return now ? text_member(*now, "access_token") : std::nullopt;
  } catch (const ServiceError& error) {
    // The server no longer accepts this refresh token: signed out, and the
    // sync says so. Only the sign-in that was refreshed is forgotten, never
    // a newer one; the log and its unsynced records stay as they are.
    if (error.status() == 400 || error.status() == 401)
      forget(seen.generation, SIGN_IN_ENDED);
    else
      note_refresh_failure(error.what());
    return std::nullopt;
  } catch (const std::exception& error) {
    // Offline, unreadable answer, file not written: try again next time.
    note_refresh_failure(error.what());
    return std::nullopt;
  }
}

}  // namespace varnio
