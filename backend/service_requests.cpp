#include "backend/service_requests.hpp"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "base/json_nesting.hpp"
#include "base/utf8.hpp"
#include "base/values.hpp"

namespace varnio {

namespace {

const char* const SCHEMA_NOT_EXPOSED =
    "The 'varnio' schema is not exposed through the API (Supabase → Settings → API → Exposed schemas).";

// A column the program reads or writes is missing from the table (42703 for
// a select naming it, PGRST204 for a write sending it): the server's schema
// is older than this program.
const char* const NEEDS_MIGRATION = "The server needs the latest Varnio migration";

bool is_success(long status) { return status >= 200 && status < 300; }

bool is_valid_utf8(const std::string& text) {
  size_t i = 0, n = text.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t extra;
    uint32_t code;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, code = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= n) return false;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      code = (code << 6) | (cc & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if ((extra == 1 && code < 0x80) || (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) ||
        (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
      return false;
    i += extra + 1;
  }
  return true;
}

bool is_blank(const std::string& text) { return trim(text).empty(); }

// The error body as a JSON object, or nullopt when it is not one.
std::optional<Json> error_object(const std::string& body) {
  if (!is_valid_utf8(body)) return std::nullopt;
  try {
    Json value = parse_bounded(body, MAX_ANSWER_NESTING, MAX_ANSWER_VALUES);
    if (value.is_object()) return value;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// The first given member among `keys`, in its text form.
std::optional<std::string> first_message(const Json& object, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (!is_given(object, key)) continue;
    const Json& value = object[key];
    return value.is_string() ? value.get<std::string>() : value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  return std::nullopt;
}

std::string request_failed(long status) { return "Request failed (" + std::to_string(status) + ")"; }

// Reads the start of a JSON object cut anywhere for its top-level "code"
// text: the data API writes its members in name order, so "code" comes
// before a details text of any length. Stops at the first fault (the cut).
class LeadingCode : public nlohmann::json_sax<Json> {
 public:
  std::string code;

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t& text) override {
    if (depth_ == 1 && at_code_) code = text;
    return value();
  }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t& name) override {
    at_code_ = depth_ == 1 && name == "code";
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool value() {
    at_code_ = false;
    return code.empty();  // found: no need to read further
  }
  bool open() {
    at_code_ = false;
    return ++depth_ <= MAX_ANSWER_NESTING;
  }
  bool close() {
    --depth_;
    return true;
  }
  size_t depth_ = 0;
  bool at_code_ = false;
};

std::string leading_code(const std::string& start) {
  LeadingCode reader;
  try {
    Json::sax_parse(start, &reader, Json::input_format_t::json, false);
  } catch (const std::exception&) {
  }
  return reader.code;
}

// The uuid of the one record a request sends, when it sends exactly one.
std::optional<std::string> one_record_uuid(const std::optional<Json>& body) {
  if (!body || !body->is_array() || body->size() != 1 || !(*body)[0].is_object()) return std::nullopt;
  const Json& record = (*body)[0];
  if (auto uuid = record.find("uuid"); uuid != record.end() && uuid->is_string()) return uuid->get<std::string>();
  return std::nullopt;
}

// A failure answer too large to read whole (a server that names the whole
// failing row of a huge record): a refusal with the status and the code its
// start names, worded with the record it is about, so that the sync sets that
// record aside instead of stopping.
ServiceError cut_failure(long status, const std::string& start, const std::optional<Json>& sent, size_t cap) {
  std::string code = bounded_text(leading_code(start), 64);
  std::optional<std::string> uuid = one_record_uuid(sent);
  std::string message = "The server refused " + (uuid ? "the record " + *uuid : std::string("the request")) + " (" +
                        std::to_string(status) + (code.empty() ? "" : ", code " + code) +
                        ") with an answer larger than " + size_text(cap) + ", the most this program reads at once.";
  return ServiceError(message, static_cast<int>(status), code);
}

ServiceError offline(const std::string& description) {
  return ServiceError("Offline or unreachable: " + description);
}

// A 2xx body: valid UTF-8 and JSON within the bounds, or a failure. Only
// an answer that is not JSON at all is worded as a network fault (a proxy or
// captive portal answering in the server's place); an answer over a bound
// is the server's.
Json parse_success_body(const std::string& body, size_t max_values = MAX_ANSWER_VALUES) {
  if (!is_valid_utf8(body)) throw offline("the answer is not UTF-8 text");
  try {
    return parse_bounded(body, MAX_ANSWER_NESTING, max_values);
  } catch (const JsonTooDeep& e) {
    throw ServiceError(std::string("The server's answer is ") + e.what() + ".");
  } catch (const JsonTooLarge& e) {
    // Not a large record (that is the size cap's to tell): more values than
    // any answer to the request can hold is an answer of the wrong shape.
    throw ServiceError(std::string("The server's answer holds ") + e.what() + ", more than the request can need.");
  } catch (const std::exception&) {
    throw offline("the answer is not JSON");
  }
}

HttpResponse send(const BackendConfig& config, HttpRequest request) {
  if (config.url.empty()) throw offline("no backend is configured in this build");
  request.ca_file = config.ca_file;
  try {
    return http_exchange(request);
  } catch (const AnswerTooLarge& failure) {
    throw OversizedAnswer(std::string("The server's answer is too large: ") + failure.what() +
                          ", the most this program reads at once.");
  } catch (const TransportFailure& failure) {
    throw offline(failure.what());
  }
}

bool same_header_name(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

HeaderList auth_headers(const BackendConfig& config, const std::optional<std::string>& token) {
  HeaderList headers{{"Content-Type", "application/json"}, {"apikey", config.anon_key}};
  if (token && !token->empty()) headers.emplace_back("Authorization", "Bearer " + *token);
  return headers;
}

HeaderList rest_headers(const BackendConfig& config, const std::string& token, const HeaderList& extra_headers) {
  HeaderList headers{{"apikey", config.anon_key},
                     {"Authorization", "Bearer " + token},
                     {"Accept-Profile", DATA_SCHEMA},
                     {"Content-Profile", DATA_SCHEMA},
                     {"Content-Type", "application/json"}};
  for (const auto& [name, value] : extra_headers) {
    auto same = std::find_if(headers.begin(), headers.end(),
                             [&](const auto& header) { return same_header_name(header.first, name); });
    if (same != headers.end())
      same->second = value;
    else
      headers.emplace_back(name, value);
  }
  return headers;
}

ServiceError auth_failure(long status, const std::string& body) {
  std::optional<std::string> message;
  if (auto object = error_object(body)) message = first_message(*object, {"msg", "error_description", "message", "error"});
  return ServiceError(message ? bounded_text(*message) : request_failed(status), static_cast<int>(status));
}

ServiceError rest_failure(long status, const std::string& body) {
  std::optional<std::string> message;
  std::string code, details;
  if (auto object = error_object(body)) {
    message = first_message(*object, {"message", "hint", "details"});
    if (const Json& named = (*object)["code"]; named.is_string()) code = named.get<std::string>();
    if (const Json& told = (*object)["details"]; told.is_string()) details = told.get<std::string>();
  }
  // A missing table, schema or function all answer 404.
  if (status == 404 || code == "PGRST106") message = SCHEMA_NOT_EXPOSED;
  if (code == "42703" || code == "PGRST204") message = NEEDS_MIGRATION;
  // A server's message can be of any length; it is kept in the settings
  // and shown in the account dialog, so it is cut to a sensible size.
  return ServiceError(message ? bounded_text(*message) : request_failed(status), static_cast<int>(status),
                      bounded_text(code, 64), bounded_text(details));
}

Json auth_post(const BackendConfig& config, const std::string& path, const Json& body,
                const std::optional<std::string>& token) {
  HttpRequest request;
  request.method = "POST";
  request.url = config.url + "/auth/v1" + path;
  request.headers = auth_headers(config, token);
  request.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  request.timeout_s = config.auth_timeout_s;
  const size_t cap = std::min(request.max_body_bytes, request.max_failure_body_bytes);
  HttpResponse response = send(config, std::move(request));
  if (response.body_cut) throw cut_failure(response.status, response.body, std::nullopt, cap);
  if (!is_success(response.status)) throw auth_failure(response.status, response.body);
  if (response.body.empty()) return Json::object();
  return parse_success_body(response.body);
}

namespace {

// The count of a Content-Range header ("0-499/250000", "*/0"); nothing when
// it is absent, unknown ("*") or not a whole number.
std::optional<int64_t> range_total(const std::string& content_range) {
  size_t slash = content_range.rfind('/');
  if (slash == std::string::npos || slash + 1 == content_range.size()) return std::nullopt;
  int64_t total = 0;
  for (size_t i = slash + 1; i < content_range.size(); ++i) {
    char c = content_range[i];
    if (c < '0' || c > '9' || total > (INT64_MAX - 9) / 10) return std::nullopt;
    total = total * 10 + (c - '0');
  }
  return total;
}

RestAnswer rest_call(const BackendConfig& config, const std::string& method, const std::string& path,
                     const std::string& token, const std::optional<Json>& body, const HeaderList& extra_headers,
                     std::optional<long> timeout_s, size_t max_values) {
  HttpRequest request;
  request.method = method;
  request.url = config.url + "/rest/v1" + path;
  request.headers = rest_headers(config, token, extra_headers);
  if (body) request.body = body->dump(-1, ' ', false, Json::error_handler_t::replace);
  request.timeout_s = timeout_s ? *timeout_s : config.rest_timeout_s;
  request.max_body_bytes = config.max_answer_bytes;
  const size_t cap = std::min(request.max_body_bytes, request.max_failure_body_bytes);
  HttpResponse response = send(config, std::move(request));
  if (response.body_cut) throw cut_failure(response.status, response.body, body, cap);
  if (!is_success(response.status)) throw rest_failure(response.status, response.body);
  RestAnswer answer{nullptr, http_date_ms(response.date), range_total(response.content_range)};
  if (!is_blank(response.body)) answer.body = parse_success_body(response.body, max_values);
  return answer;
}

}  // namespace

Json rest_request(const BackendConfig& config, const std::string& method, const std::string& path,
           const std::string& token, const std::optional<Json>& body, const HeaderList& extra_headers,
           std::optional<long> timeout_s) {
  return rest_call(config, method, path, token, body, extra_headers, timeout_s, MAX_ANSWER_VALUES).body;
}

RestAnswer rest_exchange(const BackendConfig& config, const std::string& method, const std::string& path,
                         const std::string& token, const std::optional<Json>& body, const HeaderList& extra_headers,
                         size_t max_values) {
  return rest_call(config, method, path, token, body, extra_headers, std::nullopt, max_values);
}

}  // namespace varnio
