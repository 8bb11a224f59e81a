// Certificate verification stays on: a server with a self-signed certificate
// is refused, and accepted once the settings name that certificate as CA.
#include <gtest/gtest.h>

#include <cstdlib>

#include "backend/service_requests.hpp"
#include "fake_backend.hpp"
#include "tests/support/local_device.hpp"

namespace varnio {
namespace {

// Makes a one-day certificate, serves HTTPS with it and posts the same request twice: first with
// no CA set, then with that certificate as ca_file. The first post must end in a ServiceError
// before any request is recorded, the second in an empty JSON object.
TEST(BackendTls, SelfSignedServerIsRefusedUnlessItsCertificateIsTrusted) {
  testing::TempDir dir;
  std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
  // The alternative name lists the address as an IP, so that the host check of the second post can
  // match 127.0.0.1. The key stays unencrypted, as no passphrase is handed to start_tls.
  std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
                        " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                        key + "' -out '" + cert + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a certificate";

  fake::FakeBackend fb;
  fb.start_tls(cert, key);
  BackendConfig config = fb.config();
  ASSERT_EQ(config.url.rfind("https://", 0), 0u);
  config.auth_timeout_s = 5;

  try {
    auth_post(config, "/resend", Json{{"type", "signup"}, {"email", "a@b.c"}});
    FAIL() << "an untrusted certificate was accepted";
  } catch (const ServiceError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("Offline or unreachable: ", 0), 0u) << error.what();
    // The handshake failed, so there was no HTTP answer to take a status from.
    EXPECT_FALSE(error.status());
  }
  EXPECT_TRUE(fb.requests().empty()) << "nothing may reach a server that failed verification";

  config.ca_file = cert;
  EXPECT_EQ(auth_post(config, "/resend", Json{{"type", "signup"}, {"email", "a@b.c"}}), Json::object());
}

}  // namespace
}  // namespace varnio
