// The fake backend's Auth API: sign-up with or without an e-mailed code,
// code verification, password and refresh-token grants, resend and logout.
// Error bodies have the shape the hosted Auth API uses ("code", "error_code", "msg").
#include <algorithm>
#include <random>

#include "base/clock.hpp"
#include "fake_jwt.hpp"
#include "fake_state.hpp"
#include "fake_time.hpp"

namespace varnio::fake {

namespace {

void auth_error(httplib::Response& res, int status, const std::string& error_code, const std::string& message) {
  send_json(res, status, Json{{"code", status}, {"error_code", error_code}, {"msg", message}});
}

std::string six_digits() {
  static thread_local std::mt19937 random{std::random_device{}()};
  return std::to_string(std::uniform_int_distribution<int>(100000, 999999)(random));
}

Json user_object(const User& user) {
  Json object = {{"id", user.id}, {"aud", "authenticated"}, {"role", "authenticated"}, {"email", user.email}};
  if (user.confirmed) object["email_confirmed_at"] = format_instant_us(user.confirmed_us);
  object["app_metadata"] = {{"provider", "email"}, {"providers", {"email"}}};
  object["user_metadata"] = Json::object();
  object["identities"] = Json::array({Json{{"identity_id", user.id},
                                           {"id", user.id},
                                           {"user_id", user.id},
                                           {"provider", "email"},
                                           {"identity_data", {{"email", user.email}, {"sub", user.id}}}}});
  object["created_at"] = format_instant_us(user.created_us);
  return object;
}

// What Auth answers to a sign-up of an address that already has a confirmed
// account: a made-up user without identities and without a session, so that
// the answer does not tell whether the address is registered.
Json concealing_user_object(const std::string& email) {
  std::string now = format_instant_us(now_us());
  return Json{{"id", new_uuid()},
              {"aud", "authenticated"},
              {"role", "authenticated"},
              {"email", email},
              {"app_metadata", {{"provider", "email"}, {"providers", {"email"}}}},
              {"user_metadata", Json::object()},
              {"identities", Json::array()},
              {"created_at", now},
              {"updated_at", now},
              {"is_anonymous", false}};
}

std::string text_of(const Json& body, const char* key) {
  auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

const User* FakeBackend::State::user_by_id(const std::string& id) const {
  for (const auto& [email, user] : users_by_email)
    if (user.id == id) return &user;
  return nullptr;
}

Json FakeBackend::State::token_answer(const User& user, const std::string& session_id,
                                      const std::string& refresh_token) {
  int64_t now = now_us();
  std::string issuer = std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) + "/auth/v1";
  int64_t expires_s = now / 1'000'000 + token_lifetime_s;
  std::string access = sign_jwt(Json{{"aud", "authenticated"},
                                     {"exp", expires_s},
                                     {"iat", now / 1'000'000},
                                     {"iss", issuer},
                                     {"sub", user.id},
                                     {"email", user.email},
                                     {"role", "authenticated"},
                                     {"aal", "aal1"},
                                     {"session_id", session_id},
                                     {"is_anonymous", false},
                                     // Two tokens of one session issued within a second differ all the same.
                                     {"jti", new_uuid()}});
  std::string refresh = refresh_token.empty() ? "rt-" + new_uuid() : refresh_token;
  access_tokens[access] = AccessGrant{user.id, session_id, expires_s * 1'000'000};
  if (refresh_token.empty()) refresh_tokens[refresh] = RefreshGrant{user.id, session_id, false, ""};
  return Json{{"access_token", access},
              {"token_type", "bearer"},
              {"expires_in", token_lifetime_s},
              {"expires_at", now / 1'000'000 + token_lifetime_s},
              {"refresh_token", refresh},
              {"user", user_object(user)}};
}

void FakeBackend::State::mail_code(User& user) {
  user.code = six_digits();
  if (code_listener) code_listener(user.email, user.code);
}

std::string bearer_token(const httplib::Request& req) {
  std::string header = req.get_header_value("Authorization");
  const std::string prefix = "Bearer ";
  return header.rfind(prefix, 0) == 0 ? header.substr(prefix.size()) : "";
}

std::optional<Bearer> FakeBackend::State::bearer(const httplib::Request& req, httplib::Response& res,
                                                   bool data_api) {
  std::string token = bearer_token(req);
  std::optional<Json> claims = token.empty() ? std::nullopt : verify_jwt(token);
  auto text = [&](const char* key) {
    auto it = claims->find(key);
    return it != claims->end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  int64_t expires_us = 0;
  if (claims) {
    auto exp = claims->find("exp");
    if (exp != claims->end() && exp->is_number_integer()) expires_us = exp->get<int64_t>() * 1'000'000;
    if (auto grant = access_tokens.find(token); grant != access_tokens.end())
      expires_us = std::min(expires_us, grant->second.expires_us);
  }
  Bearer who{claims ? text("sub") : "", claims ? text("session_id") : ""};

  // PostgREST: PGRST301 for a token it cannot read or verify, PGRST303 for
  // one whose claims it refuses (expired, wrong role). Auth: 403 bad_jwt.
  std::string code, message;
  if (token.empty())
    code = "PGRST301", message = "No bearer token";
  else if (!claims || !user_by_id(who.user_id))
    code = "PGRST301", message = "JWSError JWSInvalidSignature";
  else if (expires_us <= now_us())
    code = "PGRST303", message = "JWT expired";
  else if (text("role") != "authenticated")
    code = "PGRST303", message = "JWT claims are not valid for this request";
  else if (!data_api && ended_sessions.count(who.session_id))
    code = "session_not_found", message = "Session from session_id claim in JWT does not exist";
  else
    return who;

  if (data_api)
    send_json(res, 401, Json{{"code", code}, {"details", nullptr}, {"hint", nullptr}, {"message", message}});
  else if (token.empty())
    auth_error(res, 401, "no_authorization", "This endpoint requires a Bearer token");
  else if (code == "session_not_found")
    auth_error(res, 403, code, message);
  else
    auth_error(res, 403, "bad_jwt", "invalid JWT: unable to parse or verify signature, " +
                                        std::string(code == "PGRST303" ? "token has invalid claims: token is expired"
                                                                       : "signature is invalid"));
  return std::nullopt;
}

void handle_auth(FakeBackend::State& s, const httplib::Request& req, httplib::Response& res) {
  std::lock_guard lock(s.mu);
  std::string apikey = req.get_header_value("apikey");
  if (apikey.empty()) return send_json(res, 401, Json{{"message", "No API key found in request"}});
  if (apikey != FakeBackend::ANON_KEY) return send_json(res, 401, Json{{"message", "Invalid API key"}});
  if (req.method != "POST") return auth_error(res, 405, "method_not_allowed", "Method not allowed");

  Json body;
  try {
    body = Json::parse(req.body.empty() ? "{}" : req.body);
  } catch (const std::exception&) {
    return auth_error(res, 400, "bad_json", "Could not parse request body as JSON");
  }
  if (!body.is_object()) return auth_error(res, 400, "bad_json", "Request body must be a JSON object");
  std::string email = text_of(body, "email");

  if (req.path == "/auth/v1/signup") {
    if (email.empty()) return auth_error(res, 422, "validation_failed", "To signup, please provide your email");
    auto existing = s.users_by_email.find(email);
    if (existing != s.users_by_email.end() && existing->second.confirmed) {
      // With confirmation on, Auth hides whether the address is registered.
      if (s.confirm_email) return send_json(res, 200, concealing_user_object(email));
      return auth_error(res, 422, "user_already_exists", "User already registered");
    }
    User& user = s.users_by_email[email];
    if (user.id.empty()) user.id = new_uuid(), user.created_us = now_us();
    user.email = email;
    user.password = text_of(body, "password");
    if (!s.confirm_email) {
      user.confirmed = true;
      user.confirmed_us = now_us();
      return send_json(res, 200, s.token_answer(user, new_uuid()));
    }
    s.mail_code(user);
    // Awaiting confirmation: the user object alone, no tokens.
    return send_json(res, 200, user_object(user));
  }

  if (req.path == "/auth/v1/verify") {
    auto it = s.users_by_email.find(email);
    std::string code = text_of(body, "token");
    std::string type = text_of(body, "type");
    if ((type != "signup" && type != "email") || it == s.users_by_email.end() || it->second.code.empty() ||
        it->second.code != code)
      return auth_error(res, 403, "otp_expired", "Token has expired or is invalid");
    User& user = it->second;
    user.code.clear();
    user.confirmed = true;
    user.confirmed_us = now_us();
    return send_json(res, 200, s.token_answer(user, new_uuid()));
  }

  if (req.path == "/auth/v1/token") {
    std::string grant = req.get_param_value("grant_type");
    if (grant == "password") {
      auto it = s.users_by_email.find(email);
      if (it == s.users_by_email.end() || it->second.password != text_of(body, "password"))
        return auth_error(res, 400, "invalid_credentials", "Invalid login credentials");
      if (!it->second.confirmed) return auth_error(res, 400, "email_not_confirmed", "Email not confirmed");
      return send_json(res, 200, s.token_answer(it->second, new_uuid()));
    }
    if (grant == "refresh_token") {
      auto it = s.refresh_tokens.find(text_of(body, "refresh_token"));
      const User* user = it == s.refresh_tokens.end() ? nullptr : s.user_by_id(it->second.user_id);
      if (!user || s.ended_sessions.count(it->second.session_id))
        return auth_error(res, 400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
      RefreshGrant& presented = it->second;
      if (presented.revoked) {
        // Rotation as Auth does it: a replaced token is taken again only
        // while the token that replaced it is unused (the client never got
        // or never kept the answer), and then answers with that same token.
        // Any other reuse ends the whole sign-in session.
        auto next = s.refresh_tokens.find(presented.replaced_by);
        if (next != s.refresh_tokens.end() && !next->second.revoked)
          return send_json(res, 200, s.token_answer(*user, presented.session_id, next->first));
        s.ended_sessions.insert(presented.session_id);
        for (auto& [token, other] : s.refresh_tokens)
          if (other.session_id == presented.session_id) other.revoked = true;
        return auth_error(res, 400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
      }
      presented.revoked = true;  // rotated: each refresh token works once
      Json answer = s.token_answer(*user, presented.session_id);
      presented.replaced_by = answer["refresh_token"].get<std::string>();
      return send_json(res, 200, answer);
    }
    return auth_error(res, 400, "validation_failed", "unsupported_grant_type");
  }

  if (req.path == "/auth/v1/resend") {
    auto it = s.users_by_email.find(email);
    if (text_of(body, "type") != "signup") return auth_error(res, 400, "validation_failed", "Unsupported type");
    if (it != s.users_by_email.end() && !it->second.confirmed) s.mail_code(it->second);
    return send_json(res, 200, Json::object());
  }

  if (req.path == "/auth/v1/logout") {
    auto who = s.bearer(req, res, false);
    if (!who) return;
    // global (also when none is named): every session of the account;
    // local: this one; others: all but this one. Access tokens already
    // issued stay valid at the data API until they expire, as real JWTs do.
    std::string scope = req.has_param("scope") ? req.get_param_value("scope") : "global";
    if (scope != "global" && scope != "local" && scope != "others")
      return auth_error(res, 400, "validation_failed", "Unsupported logout scope \"" + scope + "\"");
    for (auto& [t, grant] : s.refresh_tokens) {
      if (grant.user_id != who->user_id) continue;
      bool current = grant.session_id == who->session_id;
      if (scope == "global" || (scope == "local" && current) || (scope == "others" && !current)) {
        grant.revoked = true;
        s.ended_sessions.insert(grant.session_id);
      }
    }
    if (scope != "others") s.ended_sessions.insert(who->session_id);
    res.status = 204;
    return;
  }

  auth_error(res, 404, "not_found", "Not found");
}

}  // namespace varnio::fake
