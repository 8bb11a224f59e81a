// Sign-up, code verification, sign-in, resending the code and sign-out: one
// Auth API request each, turned into the result object the page reads.
#include <algorithm>
#include <cctype>

#include "account/auth.hpp"
#include "account/sign_in_values.hpp"
#include "backend/service_requests.hpp"
#include "base/result.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"
#include "store/session_details.hpp"

namespace varnio {

namespace {

// Codes go out trimmed; passwords exactly as given. The page passes text;
// anything else is sent in its JSON text form.
std::string input_text(const Json& value, bool trimmed) {
  if (value.is_null()) return "";
  std::string text = value.is_string() ? value.get<std::string>() : value.dump();
  return trimmed ? std::string(trim(text)) : text;
}

// The longest address mail can carry: a path of 256 octets (RFC 5321,
// 4.5.3.1.3) less its angle brackets.
constexpr size_t MAX_EMAIL_CHARACTERS = 254;

// An e-mail address goes out trimmed; it must be text (null: none given,
// the Auth API's own answer says so) of at most MAX_EMAIL_CHARACTERS, or no
// request is made. Throws ValidationError.
std::string email_text(const Json& value) {
  if (value.is_null()) return "";
  if (!value.is_string()) throw ValidationError("The e-mail address must be text.");
  std::string address(trim(value.get_ref<const std::string&>()));
  if (character_count(address) > MAX_EMAIL_CHARACTERS)
    throw ValidationError("The e-mail address must be at most " + std::to_string(MAX_EMAIL_CHARACTERS) +
                          " characters.");
  return address;
}

Json failure(const std::exception& error) { return error_result(error.what()); }

constexpr const char* WRONG_CODE =
    "That code is wrong or has expired \u2014 check the newest e-mail or send a new code.";

bool mentions_confirm(const std::string& message) {
  std::string lower = message;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("confirm") != std::string::npos;
}

constexpr const char* EXISTING_ACCOUNT =
    "This address already has an account. Sign in instead (if you forgot the password, reset it on the "
    "backend's site).";

// Auth answers a sign-up of a registered address like a new one, so as not
// to reveal it: a user without identities and no sign-in. No code is mailed.
bool names_existing_account(const Json& answer) {
  if (!answer.is_object() || is_given(answer, "access_token")) return false;
  const Json& user = answer.contains("user") && answer["user"].is_object() ? answer["user"] : answer;
  auto identities = user.find("identities");
  return identities != user.end() && identities->is_array() && identities->empty();
}

}  // namespace

Json Auth::sign_up(const Json& email, const Json& password) {
  try {
    std::string address = email_text(email);
    Json answer = auth_post(config_, "/signup", Json{{"email", address}, {"password", input_text(password, false)}});
    if (names_existing_account(answer)) return error_result({{"existing_account", true}}, EXISTING_ACCOUNT);
    // With e-mail confirmation on, the account waits for its code first.
    if (answer.is_object() && is_given(answer, "access_token")) return ok_result(store_token_answer(answer));
    return ok_result({{"needs_code", true}, {"email", address}});
  } catch (const std::exception& error) {
    return failure(error);
  }
}

Json Auth::verify_code(const Json& email, const Json& code) {
  try {
    Json body = {{"type", "signup"}, {"email", email_text(email)}, {"token", input_text(code, true)}};
    return ok_result(store_token_answer(auth_post(config_, "/verify", body)));
  } catch (const ServiceError& error) {
    // Auth refuses a wrong code and a used or old one alike (403, "Token has
    // expired or is invalid"): the player needs to know what to do next.
    if (error.status() == 401 || error.status() == 403) return error_result(WRONG_CODE);
    return failure(error);
  } catch (const std::exception& error) {
    return failure(error);
  }
}

Json Auth::sign_in(const Json& email, const Json& password) {
  std::string address;
  try {
    address = email_text(email);
    Json body = {{"email", address}, {"password", input_text(password, false)}};
    return ok_result(store_token_answer(auth_post(config_, "/token?grant_type=password", body)));
  } catch (const std::exception& error) {
    // An account whose address is not confirmed yet: the page offers code entry.
    if (mentions_confirm(error.what()))
      return error_result({{"needs_code", true}, {"email", address}}, error.what());
    return failure(error);
  }
}

Json Auth::resend_code(const Json& email) {
  try {
    auth_post(config_, "/resend", Json{{"type", "signup"}, {"email", email_text(email)}});
    return ok_result();
  } catch (const std::exception& error) {
    return failure(error);
  }
}

Json Auth::sign_out(SignOutScope scope) {
  // Auth refuses /logout with an expired access token (403), which would
  // leave the server's sign-in and its refresh token alive: access_token()
  // refreshes first. Without a token (offline, refresh refused) and when the
  // server refuses, the local sign-out goes ahead all the same.
  if (signed_in()) {
    if (auto token = access_token()) {
      // Without a scope Auth ends every sign-in of the account, on every device.
      const char* path = scope == SignOutScope::Global ? "/logout?scope=global" : "/logout?scope=local";
      try {
        auth_post(config_, path, Json::object(), *token);
      } catch (const std::exception&) {
      }
    }
  }
  forget(std::nullopt, std::nullopt);
  return ok_result(status());
}

}  // namespace varnio
