// The bounds of one HTTP exchange against a local server that misbehaves: an
// answer that grows past the cap once decoded, and one that trickles in for
// longer than the deadline while never staying silent long enough for the
// idle time-out.
#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <chrono>
#include <thread>

#include "backend/http_exchange.hpp"
#include "backend/service_requests.hpp"

namespace varnio {
namespace {

// `size` zero bytes, gzip-compressed (a few kilobytes per megabyte).
std::string gzip_of_zeros(size_t size) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::string zeros(size, '\0'), out(deflateBound(&z, size), '\0');
  z.next_in = reinterpret_cast<Bytef*>(zeros.data());
  z.avail_in = static_cast<uInt>(size);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

class MisbehavingServer : public ::testing::Test {
 protected:
  void SetUp() override {
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    // Bound and listening already: a request made before the accept loop
    // runs waits in the backlog.
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  void TearDown() override {
    server.stop();
    thread.join();
  }
  HttpRequest get(const std::string& path) {
    HttpRequest request;
    request.method = "GET";
    request.url = "http://127.0.0.1:" + std::to_string(port) + path;
    return request;
  }
  std::string failure_of(const HttpRequest& request) {
    try {
      http_exchange(request);
    } catch (const TransportFailure& e) {
      return e.what();
    }
    return "no failure";
  }

  httplib::Server server;
  int port = 0;
  std::thread thread;
};

TEST_F(MisbehavingServer, TheCapCountsDecodedBytes) {
  const std::string bomb = gzip_of_zeros(8u << 20);  // 8 MB once decoded
  ASSERT_LT(bomb.size(), 64u * 1024);
  server.Get("/bomb", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content(bomb, "application/json");
  });
  HttpRequest request = get("/bomb");
  request.max_body_bytes = 2u << 20;
  EXPECT_EQ(failure_of(request), "the answer is larger than 2 MB");

  request.max_body_bytes = 16u << 20;  // the same answer under a larger cap comes through whole
  EXPECT_EQ(http_exchange(request).body.size(), 8u << 20);
}

TEST_F(MisbehavingServer, ATrickleStopsAtTheDeadline) {
  // 64 bytes every 300 ms for six seconds: never idle for the one-second
  // time-out, well above the low-speed limit, yet far past the two-second
  // deadline.
  server.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
    // A type the server library does not compress, so each write goes out at once.
    res.set_chunked_content_provider("application/octet-stream", [](size_t sent, httplib::DataSink& sink) {
      if (sent >= 20 * 64) {
        sink.done();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return sink.write(std::string(64, ' ').data(), 64);
    });
  });
  HttpRequest request = get("/trickle");
  request.timeout_s = 1;
  request.deadline_s = 2;
  EXPECT_EQ(failure_of(request), "no complete answer within 2 seconds");
}

TEST_F(MisbehavingServer, ATrickleBelowAByteASecondNamesTheLowSpeedLimit) {
  // One byte every 1.5 seconds: never idle for the two-second time-out, far
  // from the deadline, yet slower than the byte a second the low-speed limit
  // asks for.
  server.Get("/crawl", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream", [](size_t sent, httplib::DataSink& sink) {
      if (sent >= 20) {
        sink.done();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      return sink.write(" ", 1);
    });
  });
  HttpRequest request = get("/crawl");
  request.timeout_s = 2;
  request.deadline_s = 60;
  EXPECT_EQ(failure_of(request), "the answer came slower than a byte a second for 2 seconds");
}

TEST_F(MisbehavingServer, TheDateHeaderIsKept) {
  server.Get("/dated", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Date", "Sun, 03 Jan 2027 05:31:46 GMT");
    res.set_content("[]", "application/json");
  });
  HttpResponse response = http_exchange(get("/dated"));
  EXPECT_EQ(response.date, "Sun, 03 Jan 2027 05:31:46 GMT");
  EXPECT_EQ(http_date_ms(response.date), std::optional<int64_t>(1798954306000));
  EXPECT_EQ(http_date_ms(""), std::nullopt);
  EXPECT_EQ(http_date_ms("yesterday"), std::nullopt);
}

// The count a data API answer gives in Content-Range ("first-last/count"),
// read only where it is a whole number.
TEST_F(MisbehavingServer, TheCountOfAContentRangeIsReadWhenItIsAWholeNumber) {
  const struct {
    const char* header;
    std::optional<int64_t> total;
  } cases[] = {
      {"0-499/250000", 250000}, {"*/0", 0}, {"0-9/*", std::nullopt}, {"", std::nullopt},
      {"0-9/12x", std::nullopt}, {"0-9/", std::nullopt}, {"0-9/99999999999999999999", std::nullopt},
  };
  std::string header;
  server.Get("/rest/v1/counted", [&](const httplib::Request&, httplib::Response& res) {
    if (!header.empty()) res.set_header("Content-Range", header);
    res.set_content("[]", "application/json");
  });
  BackendConfig config;
  config.url = "http://127.0.0.1:" + std::to_string(port);
  for (const auto& c : cases) {
    header = c.header;
    EXPECT_EQ(rest_exchange(config, "GET", "/counted", "").total, c.total) << c.header;
  }
}

// A failure answer over its cap is not a fault of the network: its status
// and its start come back, with or without a length told beforehand. A
// success answer has the larger cap, and over it still fails.
TEST_F(MisbehavingServer, AFailureAnswerOverTheCapComesBackCut) {
  const std::string start = R"({"code":"23514","details":"Failing row contains (u-1, )";
  const std::string body = start + std::string(3u << 20, 'x') + R"("})";
  server.Post("/told", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 400;
    res.set_content(body, "application/json");  // with Content-Length
  });
  server.Post("/streamed", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 400;
    res.set_chunked_content_provider("application/octet-stream", [&](size_t sent, httplib::DataSink& sink) {
      if (sent >= body.size()) {
        sink.done();
        return true;
      }
      return sink.write(body.data() + sent, std::min<size_t>(64 * 1024, body.size() - sent));
    });
  });
  server.Post("/fine", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/json"); });
  for (const char* path : {"/told", "/streamed"}) {
    HttpRequest request = get(path);
    request.method = "POST";
    request.body = "[]";
    for (size_t body_cap : {size_t{1} << 20, size_t{64} << 20}) {
      request.max_body_bytes = body_cap;
      request.max_failure_body_bytes = 1u << 20;
      HttpResponse response = http_exchange(request);
      EXPECT_EQ(response.status, 400) << path;
      EXPECT_TRUE(response.body_cut) << path;
      EXPECT_EQ(response.body, body.substr(0, 1u << 20)) << path;
    }
  }
  HttpRequest request = get("/fine");
  request.method = "POST";
  request.body = "[]";
  request.max_failure_body_bytes = 1u << 20;
  EXPECT_EQ(http_exchange(request).body, body);
  request.max_body_bytes = 2u << 20;
  EXPECT_EQ(failure_of(request), "the answer is larger than 2 MB");
}

// The data API's refusal of one record, too large to read: a refusal with
// the status and the code its start names, worded with that record's uuid;
// of several records or with no code, the request without a record.
TEST_F(MisbehavingServer, ARefusalOverTheCapNamesTheRecordAndKeepsTheCode) {
  std::string body;
  server.Post("/rest/v1/sessions", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 400;
    res.set_content(body, "application/json");
  });
  BackendConfig config;
  config.url = "http://127.0.0.1:" + std::to_string(port);
  config.max_answer_bytes = 1u << 20;
  const std::string huge(2u << 20, 'x');
  struct Case {
    std::string body;
    Json sent;
    std::string code;
    std::string message;
  };
  const Case cases[] = {
      {R"({"code":"23514","details":"Failing row contains (u-1, )" + huge + R"(","hint":null,"message":"new row"})",
       Json::array({{{"uuid", "u-1"}, {"type", "Cash"}}}), "23514",
       "The server refused the record u-1 (400, code 23514) with an answer larger than 1 MB, the most this program "
       "reads at once."},
      {R"({"code":"22P02","details":")" + huge + R"("})", Json::array({{{"uuid", "u-1"}}, {{"uuid", "u-2"}}}), "22P02",
       "The server refused the request (400, code 22P02) with an answer larger than 1 MB, the most this program reads "
       "at once."},
      {R"({"details":")" + huge + R"(","code":"23514"})", Json::array({{{"uuid", "u-1"}}}), "",
       "The server refused the record u-1 (400) with an answer larger than 1 MB, the most this program reads at once."},
      {"<html>" + huge, Json::array({{{"uuid", "u-1"}}}), "",
       "The server refused the record u-1 (400) with an answer larger than 1 MB, the most this program reads at once."},
  };
  for (const Case& c : cases) {
    body = c.body;
    try {
      rest_request(config, "POST", "/sessions", "", c.sent);
      ADD_FAILURE() << "no refusal";
    } catch (const OversizedAnswer&) {
      ADD_FAILURE() << "taken for an answer too large to use";
    } catch (const ServiceError& e) {
      EXPECT_EQ(e.status(), 400);
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace varnio
