#pragma once
// One HTTP request and its answer, on libcurl. Knows nothing about the
// backend: the service request functions build on it.
#include <cstdint>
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
  long deadline_s = 120;            // for the whole exchange, however steadily data trickles
  size_t max_body_bytes = 64u << 20;  // of the answer as decoded (after gzip and the like)
  // The same for a failure answer (not 2xx): a refusal is a few hundred
  // bytes, one that names a whole row as long as the row's texts; anything
  // longer is cut here (see body_cut).
  size_t max_failure_body_bytes = 4u << 20;
  std::string ca_file;              // empty: the system certificate store
};

struct HttpResponse {
  long status = 0;
  std::string body;  // whole body, content encoding already undone
  std::string date;  // the answer's Date header as sent, "" when it had none
  std::string content_range;  // its Content-Range header (a count the data API was asked for), or ""
  // A failure answer (not 2xx) larger than the request's caps (the smaller
  // of the two): `body` holds what came before the cap, the rest was not read.
  bool body_cut = false;
};

// The request could not be carried out (no connection, name lookup, TLS,
// time-out, the deadline, an answer over the size cap, a body cut short). The
// message is libcurl's description or names the limit that was hit.
class TransportFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The server answered, but with more than the request's cap. Not a network
// fault: the same request will meet the same answer until the request asks
// for less.
class AnswerTooLarge : public TransportFailure {
 public:
  using TransportFailure::TransportFailure;
};

// Sets libcurl up for the whole process. Call once on the main thread before
// any other thread starts (the set-up is not thread-safe); later calls do
// nothing. http_exchange calls it too, as a fallback.
void init_http();

// A size as the limits' messages say it: "64 MB", or "512 KB" below a megabyte.
std::string size_text(size_t bytes);

// Epoch milliseconds of an HTTP date ("Sun, 03 Jan 2027 05:31:46 GMT" and
// the older forms HTTP allows); nullopt when it cannot be read.
std::optional<int64_t> http_date_ms(const std::string& date);

// Sends exactly one request, without retry; certificate verification stays on.
// Throws TransportFailure. Any status, 2xx or not, is returned. A 2xx answer
// over the cap throws AnswerTooLarge; a failure answer over it is returned
// cut (body_cut), so that the caller still learns the status and whatever
// the start of the body says.
HttpResponse http_exchange(const HttpRequest& request);

}  // namespace varnio
