#pragma once
// One HTTP request and its answer, on libcurl. Knows nothing about the
// backend: the service request functions build on it.
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace varnio {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method;  // "GET" or "POST"
  std::string url;
  HeaderList headers;               // sent in this order
  std::optional<std::string> body;  // nullopt: no body at all
  long timeout_s = 30;              // for connecting and for each wait for data
  std::string ca_file;              // empty: the system certificate store
};

struct HttpResponse {
  long status = 0;
  std::string body;  // whole body, content encoding already undone
};

// The request could not be carried out (no connection, name lookup, TLS,
// time-out, a body cut short). The message is libcurl's description.
class TransportFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sends exactly one request, without retry; certificate verification stays on.
// Throws TransportFailure. Any status, 2xx or not, is returned.
HttpResponse http_exchange(const HttpRequest& request);

}  // namespace varnio
