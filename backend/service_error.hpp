#pragma once
// The one failure kind of backend requests: a message already worded for the
// user, the HTTP status when the server answered with a failure status, and
// the server's own error code when its answer named one (PostgREST's "code":
// a PostgreSQL SQLSTATE such as "23502" or its own "PGRST303").
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace varnio {

class ServiceError : public std::runtime_error {
 public:
  explicit ServiceError(const std::string& message, std::optional<int> status = std::nullopt,
                        std::string code = "", std::string details = "")
      : std::runtime_error(message), status_(status), code_(std::move(code)), details_(std::move(details)) {}
  // Absent for transport failures (offline, time-out, unreadable answer).
  std::optional<int> status() const { return status_; }
  // "" when the answer named no code.
  const std::string& code() const { return code_; }
  // The answer's "details" as text (cut to its first 1,000 characters), ""
  // when it named none: for a check on a table without row security
  // PostgreSQL says "Failing row contains (<values in table order>)"; under
  // row security (the program's tables) it names no row.
  const std::string& details() const { return details_; }

 private:
  std::optional<int> status_;
  std::string code_;
  std::string details_;
};

// The server answered with more than the program takes in one answer (its
// size cap, or more values than the request can need). Asking for less may
// help; repeating the same request will not.
class OversizedAnswer : public ServiceError {
 public:
  explicit OversizedAnswer(const std::string& message) : ServiceError(message) {}
};

}  // namespace varnio
