#include "account/sign_in_values.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/values.hpp"

namespace varnio {

std::optional<std::string> text_member(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
  return it->get<std::string>();
}

int64_t expires_at_ms(const Json& sign_in) {
  auto it = sign_in.find("expires_at");
  if (it == sign_in.end()) return 0;
  if (it->is_number_unsigned()) return static_cast<int64_t>(std::min<uint64_t>(it->get<uint64_t>(), INT64_MAX));
  if (it->is_number_integer()) return it->get<int64_t>();
  if (it->is_number_float() && std::isfinite(it->get<double>()) && std::fabs(it->get<double>()) < 9e18)
    return static_cast<int64_t>(it->get<double>());
  return 0;
}

int64_t expires_in_seconds(const Json& answer) {
  auto it = answer.find("expires_in");
  if (it == answer.end() || it->is_null()) return 3600;
  // Bounded so that the millisecond arithmetic cannot overflow.
  const int64_t limit = 1'000'000'000'000;
  if (it->is_number_unsigned()) return static_cast<int64_t>(std::min<uint64_t>(it->get<uint64_t>(), limit));
  if (it->is_number_integer()) return std::clamp<int64_t>(it->get<int64_t>(), -limit, limit);
  if (it->is_number_float()) {
    double seconds = it->get<double>();
    if (std::isfinite(seconds) && std::fabs(seconds) < 1e12) return static_cast<int64_t>(seconds);
  }
  throw std::runtime_error("The server's sign-in answer has an unreadable expires_in.");
}

Json merge_token_answer(const Json* previous, const Json& answer, int64_t now_ms) {
  int64_t lifetime_s = expires_in_seconds(answer);  // fails before anything is built
  Json sign_in = previous ? *previous : Json::object();
  for (const auto& [key, value] : answer.items()) sign_in[key] = value;
  // A refresh answer without `user` keeps the account it refreshes.
  if (!is_given(answer, "user") && previous && is_given(*previous, "user")) sign_in["user"] = (*previous)["user"];
  // Counted as expired a minute before the server's expiry.
  sign_in["expires_at"] = now_ms + (lifetime_s - 60) * 1000;
  return sign_in;
}

}  // namespace varnio
