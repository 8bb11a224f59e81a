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

}  // namespace
}  // namespace varnio
