// varnio-ui-harness --port N [--page FILE] [--backend-url URL] [--anon-key KEY] [--project REF]
//
// Serves the real UI page on 127.0.0.1 with window.varnio carried over HTTP
// to the real Api, over a throw-away database, so the page runs against the
// real program in any browser. Every request needs the random token printed
// at start ("listening on http://127.0.0.1:PORT/?token=..."): the page itself
// in the query, every call in the X-Varnio-Token header. The routes are
// listed in harness_routes.hpp.
#include <httplib.h>

#include <csignal>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "tools/ui_harness/harness_api.hpp"
#include "tools/ui_harness/harness_routes.hpp"
#include "tools/ui_harness/scripted_dialogs.hpp"

namespace {

using varnio::Json;
namespace harness = varnio::harness;

struct Options {
  int port = -1;
  std::string page = VARNIO_DEFAULT_PAGE;
  harness::BackendOptions backend;
};

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << problem << "\nusage: varnio-ui-harness --port N [--page FILE] [--backend-url URL] "
               "[--anon-key KEY] [--project REF]\n";
  std::exit(2);
}

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (i + 1 >= argc) usage("missing value after " + flag);
    std::string value = argv[++i];
    if (flag == "--port") {
      try {
        options.port = std::stoi(value);
      } catch (const std::exception&) {
        usage("--port needs a number");
      }
    } else if (flag == "--page") {
      options.page = value;
    } else if (flag == "--backend-url") {
      options.backend.url = value;
    } else if (flag == "--anon-key") {
      options.backend.anon_key = value;
    } else if (flag == "--project") {
      options.backend.project = value;
    } else {
      usage("unknown option " + flag);
    }
  }
  if (options.port < 0 || options.port > 65535) usage("--port N is required (0 picks a free port)");
  return options;
}

std::string random_token() {
  std::random_device device;  // the system's entropy source
  std::ostringstream out;
  for (int i = 0; i < 4; ++i) {
    out << std::hex;
    out.width(8);
    out.fill('0');
    out << device();
  }
  return out.str();
}

// SIGINT and SIGTERM, blocked in every thread (set before any starts) so
// that one waiting thread takes them.
sigset_t block_stop_signals() {
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  return stop_signals;
}

// The server stops on the first of `stop_signals`, so the temp folder is
// removed on the way out.
void stop_on(httplib::Server& server, sigset_t stop_signals) {
  std::thread stopper([&server, stop_signals] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    server.stop();
  });
  stopper.detach();
}

// Answers go out uncompressed, as the desktop bridge hands them over: this
// build of the HTTP library compresses whenever the browser offers an
// encoding (Brotli at its slowest level), and browser tests would time the
// compressor. The library only looks at the request's offer, so the offer
// is dropped before routing (the request object is the server's own,
// handed to this hook as const).
void answer_uncompressed(httplib::Server& server) {
  server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    return httplib::Server::HandlerResponse::Unhandled;
  });
}

// Binds to `port` on loopback only, whatever port was asked for (0: a free
// one); the port bound, or -1 with the reason printed.
int bind_loopback(httplib::Server& server, const char* host, int port) {
  if (port == 0) {
    port = server.bind_to_any_port(host);
    if (port > 0) return port;
    std::cerr << "Cannot listen on " << host << "\n";
    return -1;
  }
  if (server.bind_to_port(host, port)) return port;
  std::cerr << "Cannot listen on " << host << ":" << port << "\n";
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse_options(argc, argv);
  sigset_t stop_signals = block_stop_signals();

  harness::ScriptedDialogs dialogs;
  std::unique_ptr<harness::HarnessProgram> program;
  try {
    program = std::make_unique<harness::HarnessProgram>(options.backend, &dialogs);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  // An internal operation that the bridge must keep from the page: the
  // browser tests check that a name starting with "_" is neither offered to
  // the page nor answered on the wire, although the table holds it.
  program->api().add("_harness_internal", varnio::Api::OnFailure::FailCall, {},
                     [](const varnio::Json&) { return varnio::Json("internal"); });
  const harness::Served served{*program, dialogs, options.page, random_token()};

  httplib::Server server;
  answer_uncompressed(server);
  harness::route_page(server, served);
  harness::route_test_controls(server, served);

  const char* host = "127.0.0.1";
  const int port = bind_loopback(server, host, options.port);
  if (port < 0) return 1;
  stop_on(server, stop_signals);

  if (!program->backend_note().empty()) std::cerr << "note: " << program->backend_note() << "\n";
  std::cout << "database " << program->db_file() << "\n";
  std::cout << "listening on http://" << host << ":" << port << "/?token=" << served.token << std::endl;
  server.listen_after_bind();
  return 0;
}
