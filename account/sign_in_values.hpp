#pragma once
// Reading members of a sign-in or token answer. A hand-edited
// auth.json can hold anything, so each reader accepts only the type the
// program itself writes and treats anything else as absent.
#include <cstdint>
#include <optional>
#include <string>

#include "base/json.hpp"

namespace varnio {

// Member `key` when it is non-empty text.
std::optional<std::string> text_member(const Json& object, const char* key);
// `expires_at` in epoch milliseconds; 0 when absent or not a number.
int64_t expires_at_ms(const Json& sign_in);
// The answer's `expires_in` in whole seconds (3600 when absent or null).
// Throws std::runtime_error when it is present but not a number.
int64_t expires_in_seconds(const Json& answer);
// The sign-in built from `previous` (null: none) and a token answer, with
// `expires_at` computed from `now_ms`.
Json merge_token_answer(const Json* previous, const Json& answer, int64_t now_ms);

}  // namespace varnio
