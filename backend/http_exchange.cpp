#include "backend/http_exchange.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>
#include <string_view>

namespace varnio {

namespace {

// The answer as libcurl hands it over, already decoded: the cap counts the
// decoded bytes, so that a small compressed answer cannot grow without bound.
// A failure answer has the smaller cap of the two, and over it keeps the
// bytes up to the cap (the start of an error body names its code).
struct BodySink {
  std::string* body;
  size_t limit;
  size_t failure_limit;
  CURL* handle;
  bool over_limit = false;
};

bool is_failure_status(long status) { return status != 0 && (status < 200 || status >= 300); }

size_t append_body(char* data, size_t size, size_t count, void* target) {
  auto* sink = static_cast<BodySink*>(target);
  size_t bytes = size * count;
  if (sink->body->empty()) {  // the status line is in by the first byte of the body
    long status = 0;
    curl_easy_getinfo(sink->handle, CURLINFO_RESPONSE_CODE, &status);
    if (is_failure_status(status)) sink->limit = std::min(sink->limit, sink->failure_limit);
  }
  if (sink->body->size() + bytes > sink->limit) {
    sink->over_limit = true;
    sink->body->append(data, sink->limit - sink->body->size());
    return 0;  // anything else than `bytes` aborts the transfer
  }
  sink->body->append(data, bytes);
  return bytes;
}

// Aborts the exchange when no byte has moved in either direction for the
// time-out (`expired`), or when fewer bytes than the time-out has seconds
// moved over a stretch of the time-out (`slow`: less than a byte a second).
// (libcurl's own low-speed check averages over a sliding window, so the
// bytes of the request body would stretch the first wait by seconds, and
// its time-out cannot be told apart from the deadline's.)
struct IdleWatch {
  std::chrono::steady_clock::duration limit;
  std::chrono::steady_clock::time_point last_activity = std::chrono::steady_clock::now();
  curl_off_t last_bytes = 0;
  std::chrono::steady_clock::time_point stretch_start = last_activity;
  curl_off_t stretch_bytes = 0;
  bool expired = false;
  bool slow = false;
};

int watch_idle(void* data, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* watch = static_cast<IdleWatch*>(data);
  auto now = std::chrono::steady_clock::now();
  if (dlnow + ulnow != watch->last_bytes) {
    watch->last_bytes = dlnow + ulnow;
    watch->last_activity = now;
  } else if (now - watch->last_activity >= watch->limit) {
    watch->expired = true;
    return 1;  // abort
  }
  if (now - watch->stretch_start >= watch->limit) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(watch->limit).count();
    if (watch->last_bytes - watch->stretch_bytes < seconds) {
      watch->slow = true;
      return 1;  // abort
    }
    watch->stretch_start = now;
    watch->stretch_bytes = watch->last_bytes;
  }
  return 0;
}

// Keeps the Date and Content-Range headers of the final answer (a redirect
// or "100 Continue" before it has headers of its own, so every status line
// starts afresh).
bool header_named(std::string_view line, std::string_view name) {
  return line.size() > name.size() && std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}
std::string header_value(std::string_view line, std::string_view name) {
  std::string_view value = line.substr(name.size());
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.remove_suffix(1);
  return std::string(value);
}
size_t read_header(char* data, size_t size, size_t count, void* target) {
  auto* response = static_cast<HttpResponse*>(target);
  std::string_view line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    response->date.clear();
    response->content_range.clear();
  }
  if (header_named(line, "date:")) response->date = header_value(line, "date:");
  if (header_named(line, "content-range:")) response->content_range = header_value(line, "content-range:");
  return size * count;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Which of libcurl's two time limits ended the exchange: connecting, or the
// deadline for the whole exchange.
std::string timed_out(CURL* h, const HttpRequest& request) {
  curl_off_t connected_us = 0;
  curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connected_us);
  if (connected_us == 0) return "no connection within " + std::to_string(request.timeout_s) + " seconds";
  return "no complete answer within " + std::to_string(request.deadline_s) + " seconds";
}

}  // namespace

std::string size_text(size_t bytes) {
  if (bytes >= (1u << 20)) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes >> 10) + " KB";
}

void init_http() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::optional<int64_t> http_date_ms(const std::string& date) {
  if (date.empty()) return std::nullopt;
  time_t seconds = curl_getdate(date.c_str(), nullptr);
  if (seconds == -1) return std::nullopt;
  return static_cast<int64_t>(seconds) * 1000;
}

HttpResponse http_exchange(const HttpRequest& request) {
  init_http();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) throw TransportFailure("could not start an HTTP request");
  CURL* h = curl.get();

  curl_slist* raw_headers = nullptr;
  for (const auto& [name, value] : request.headers)
    raw_headers = curl_slist_append(raw_headers, (name + ": " + value).c_str());
  // libcurl would otherwise wait for "100 Continue" before sending larger bodies.
  raw_headers = curl_slist_append(raw_headers, "Expect:");
  std::unique_ptr<curl_slist, HeaderListDeleter> headers(raw_headers);

  HttpResponse response;
  char error_text[CURL_ERROR_SIZE] = {0};

  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // safe on any thread
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
  BodySink sink{&response.body, request.max_body_bytes, request.max_failure_body_bytes, h};
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  // No refusal by the announced length (CURLOPT_MAXFILESIZE): the cap is
  // counted on the bytes as they come, so that a failure answer over it
  // still gives its start.
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");  // decode whatever the server compresses
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, read_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &response);

  // The time-out bounds connecting, every stretch without data and every
  // stretch slower than a byte a second; the deadline bounds the whole
  // exchange, so that a server trickling bytes cannot hold a request (and
  // the sync cycle) for ever.
  IdleWatch idle{std::chrono::seconds(request.timeout_s)};
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, request.timeout_s);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, watch_idle);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &idle);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, request.deadline_s);

  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.ca_file.c_str());

  if (request.method == "GET" && !request.body) {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else {
    if (request.method == "POST")
      curl_easy_setopt(h, CURLOPT_POST, 1L);
    else
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    // libcurl reads the body from the request itself during perform.
    static const std::string no_body;
    const std::string* body = request.body ? &*request.body : &no_body;
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->data());
  }

  CURLcode code = curl_easy_perform(h);
  if (idle.expired)
    throw TransportFailure("no answer within " + std::to_string(request.timeout_s) + " seconds");
  if (idle.slow)
    throw TransportFailure("the answer came slower than a byte a second for " + std::to_string(request.timeout_s) +
                           " seconds");
  if (sink.over_limit) {
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    if (is_failure_status(response.status)) {
      response.body_cut = true;
      return response;
    }
    throw AnswerTooLarge("the answer is larger than " + size_text(request.max_body_bytes));
  }
  if (code == CURLE_OPERATION_TIMEDOUT) throw TransportFailure(timed_out(h, request));
  if (code != CURLE_OK) throw TransportFailure(error_text[0] ? error_text : curl_easy_strerror(code));
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

}  // namespace varnio
