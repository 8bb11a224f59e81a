// varnio-fake-backend [--port N] [--tls CERT KEY] [--max-rows N] [--without-checks]: runs the fake backend on
// 127.0.0.1 until interrupted. Prints "listening <url>" once it accepts
// requests (with --port 0, the port it chose), and "code <email> <code>"
// whenever it mails a confirmation code.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "fake_backend.hpp"

namespace {

int usage() {
  std::cerr << "usage: varnio-fake-backend [--port N] [--tls CERT_FILE KEY_FILE] [--max-rows N] [--without-checks]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0, max_rows = 0;
  bool without_checks = false;
  std::string cert, key;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      long value = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || value < 0 || value > 65535) return usage();
      port = static_cast<int>(value);
    } else if (arg == "--max-rows" && i + 1 < argc) {
      char* end = nullptr;
      long value = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || value < 0 || value > 1000000) return usage();
      max_rows = static_cast<int>(value);
    } else if (arg == "--without-checks") {
      without_checks = true;
    } else if (arg == "--tls" && i + 2 < argc) {
      cert = argv[++i];
      key = argv[++i];
    } else {
      return usage();
    }
  }

  // Block the stop signals here; the main thread waits for one below.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  varnio::fake::FakeBackend backend;
  backend.set_max_rows(max_rows);
  backend.set_without_checks(without_checks);
  backend.on_code_mailed([](const std::string& email, const std::string& code) {
    std::cout << "code " << email << " " << code << std::endl;
  });
  try {
    if (cert.empty())
      backend.start(port);
    else
      backend.start_tls(cert, key, port);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  std::cout << "listening " << backend.url() << std::endl;

  int received = 0;
  sigwait(&stop_signals, &received);
  backend.stop();
  return 0;
}
