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
  // Memory first: a failed write still leaves the new tokens in use.
  sign_in_ = next;
  ++generation_;
  write_sign_in_file(auth_file_, *next);
  return true;
}

void Auth::forget(std::optional<uint64_t> expected_generation) {
  std::lock_guard lock(state_mutex_);
  if (expected_generation && *expected_generation != generation_) return;
  sign_in_ = nullptr;
  ++generation_;
  remove_sign_in_file(auth_file_);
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

std::optional<std::string> Auth::refresh(const Snapshot& seen) {
  try {
    Json body = {{"refresh_token", *text_member(*seen.sign_in, "refresh_token")}};
    Json answer = auth_post(config_, "/token?grant_type=refresh_token", body);
    // A sign-in or sign-out while the request travelled wins: the answer is
    // dropped, and the caller tries again later with whatever is current.
    if (!store_answer(answer, seen.generation)) return std::nullopt;
    SignIn now = snapshot().sign_in;
    return now ? text_member(*now, "access_token") : std::nullopt;
  } catch (const ServiceError& error) {
    // The server no longer accepts this refresh token: signed out. Only the
    // sign-in that was refreshed is forgotten, never a newer one.
    if (error.status() == 400 || error.status() == 401) forget(seen.generation);
    return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;  // offline, unreadable answer, file not written: try again next time
  }
}

}  // namespace varnio
