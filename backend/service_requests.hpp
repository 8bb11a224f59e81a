#pragma once
// The two ways the program talks to its backend: the Auth API (`auth_post`)
// and the PostgREST data API (`rest_request`). Each sends one request, returns the
// parsed answer and turns every failure into a worded ServiceError. They keep
// no state and may run on several threads at once.
#include <optional>
#include <string>

#include "backend/backend_config.hpp"
#include "backend/http_exchange.hpp"
#include "backend/service_error.hpp"
#include "base/json.hpp"

namespace varnio {

// The schema every data API request names in its profile headers.
inline constexpr const char* DATA_SCHEMA = "varnio";

// POST <url>/auth/v1<path> with `body` as JSON. Bearer `token` only when given.
// A 2xx answer with an empty body gives {}; any other body must be JSON.
Json auth_post(const BackendConfig& config, const std::string& path, const Json& body,
                const std::optional<std::string>& token = std::nullopt);

// <method> <url>/rest/v1<path> with the bearer `token`; `body` as JSON or no
// body at all; `extra_headers` merged over the common ones (the push passes
// "Prefer"). `timeout_s` defaults to the config's data API time-out.
// A 2xx answer whose body is empty or white space gives null.
Json rest_request(const BackendConfig& config, const std::string& method, const std::string& path,
           const std::string& token, const std::optional<Json>& body = std::nullopt,
           const HeaderList& extra_headers = {}, std::optional<long> timeout_s = std::nullopt);

// A data API answer as the sync engine reads it: the parsed body and the
// server's clock at the time of the answer (its Date header, "" when absent).
struct RestAnswer {
  Json body;
  std::optional<int64_t> server_ms;  // the Date header, read; nullopt when absent or unreadable
  // The rows the request's filter matches, when it asked for a count
  // ("Prefer: count=estimated") and the answer's Content-Range gives one.
  std::optional<int64_t> total;
};

// The most values (see parse_bounded) a data API answer may hold unless the
// request names its own bound, and the deepest nesting any answer may have.
inline constexpr size_t MAX_ANSWER_VALUES = 1'000'000;
inline constexpr size_t MAX_ANSWER_NESTING = 64;

// rest_request with the Date header kept and the answer held to
// `max_values` values. An answer over the size cap throws OversizedAnswer;
// one over `max_values` or nested too deeply throws ServiceError.
RestAnswer rest_exchange(const BackendConfig& config, const std::string& method, const std::string& path,
                         const std::string& token, const std::optional<Json>& body = std::nullopt,
                         const HeaderList& extra_headers = {}, size_t max_values = MAX_ANSWER_VALUES);

// The headers of each kind of request, in the order they are sent.
HeaderList auth_headers(const BackendConfig& config, const std::optional<std::string>& token);
HeaderList rest_headers(const BackendConfig& config, const std::string& token, const HeaderList& extra_headers);

// The service error for a failure status and its body.
ServiceError auth_failure(long status, const std::string& body);
ServiceError rest_failure(long status, const std::string& body);

}  // namespace varnio
