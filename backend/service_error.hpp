#pragma once
// The one failure kind of backend requests: a message already worded for the
// user, and the HTTP status when the server answered with a failure status.
#include <optional>
#include <stdexcept>
#include <string>

namespace varnio {

class ServiceError : public std::runtime_error {
 public:
  explicit ServiceError(const std::string& message, std::optional<int> status = std::nullopt)
      : std::runtime_error(message), status_(status) {}
  // Absent for transport failures (offline, time-out, unreadable answer).
  std::optional<int> status() const { return status_; }

 private:
  std::optional<int> status_;
};

}  // namespace varnio
