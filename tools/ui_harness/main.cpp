// varnio-ui-harness --port N [--page FILE] [--backend-url URL] [--anon-key KEY] [--project REF]
//
// Serves the real UI page on 127.0.0.1 with window.varnio carried over HTTP
// to the real Api, over a throw-away database, so the page runs against the
// real program in any browser. Every request needs the random token printed
// at start ("listening on http://127.0.0.1:PORT/?token=..."): the page itself
// in the query, every call in the X-Varnio-Token header.
//
//   GET  /?token=T        the page with the bridge script
//   POST /bridge          body: a bridge message {"op": NAME, "args": [...]}; answers the
//                         envelope {"value": ...} or {"error": message}, exactly as the
//                         desktop window's bridge does (api/bridge_protocol)
//   POST /test/dialog     body: the next file dialog's answer (null, a path or a list of paths)
//   GET  /test/dialogs    {"value": [every dialog shown so far]}
//   GET  /test/info       {"value": {"db_file": ..., "backend_wired": true|false}}
//   POST /test/clock      body: {"set_ms": N} (the program's clock stands at N ms after the
//                         epoch) or {"advance_ms": N} (moves it on); answers {"value": now in ms},
//                         or 400 with {"error": ...} when N would move the clock beyond 64 bits
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "api/bridge_protocol.hpp"
#include "tools/ui_harness/bridge_page.hpp"
#include "tools/ui_harness/harness_api.hpp"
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

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read the UI page at " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void send_json(httplib::Response& res, const Json& body, int status = 200) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(varnio::to_bridge_text(body), "application/json");
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse_options(argc, argv);

  // SIGINT/SIGTERM are taken by a waiting thread that stops the server, so
  // the temp folder is removed on the way out.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  harness::ScriptedDialogs dialogs;
  std::unique_ptr<harness::HarnessProgram> program;
  try {
    program = std::make_unique<harness::HarnessProgram>(options.backend, &dialogs);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  varnio::Api& api = program->api();
  // An internal operation that the bridge must keep from the page: the
  // browser tests check that a name starting with "_" is neither offered to
  // the page nor answered on the wire, although the table holds it.
  api.add("_harness_internal", varnio::Api::OnFailure::FailCall, {},
          [](const varnio::Json&) { return varnio::Json("internal"); });
  const std::string token = random_token();

  httplib::Server server;
  // Answers go out uncompressed, as the desktop bridge hands them over: this
  // build of the HTTP library compresses whenever the browser offers an
  // encoding (Brotli at its slowest level), and browser tests would time the
  // compressor. The library only looks at the request's offer, so the offer
  // is dropped before routing (the request object is the server's own,
  // handed to this hook as const).
  server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto authorised = [&token](const httplib::Request& req) {
    return req.get_header_value("X-Varnio-Token") == token;
  };
  auto refuse = [](httplib::Response& res) { send_json(res, Json{{"error", "Forbidden."}}, 403); };

  server.Get("/", [&](const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("token") != token) return refuse(res);
    try {
      std::string page = harness::inject_script(read_file(options.page),
                                                harness::bridge_script(token, api.operation_names()));
      res.set_header("Cache-Control", "no-store");
      res.set_content(page, "text/html; charset=utf-8");
    } catch (const std::exception& e) {
      res.status = 500;
      res.set_content(e.what(), "text/plain; charset=utf-8");
    }
  });

  server.Post("/bridge", [&](const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req)) return refuse(res);
    res.set_header("Cache-Control", "no-store");
    res.set_content(varnio::answer_bridge_message(api, req.body), "application/json");
  });

  server.Post("/test/dialog", [&](const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req)) return refuse(res);
    try {
      dialogs.queue(Json::parse(req.body));
      send_json(res, Json{{"value", true}});
    } catch (const std::exception&) {
      send_json(res, Json{{"error", "The dialog answer is not JSON."}}, 400);
    }
  });

  server.Get("/test/dialogs", [&](const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req)) return refuse(res);
    send_json(res, Json{{"value", dialogs.shown()}});
  });

  server.Get("/test/info", [&](const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req)) return refuse(res);
    send_json(res, Json{{"value", {{"db_file", program->db_file()}, {"backend_wired", program->backend_wired()}}}});
  });

  server.Post("/test/clock", [&](const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req)) return refuse(res);
    varnio::Clock& clock = program->clock();
    try {
      Json body = Json::parse(req.body);
      if (body.contains("set_ms")) clock.set_ms(body.at("set_ms").get<int64_t>());
      if (body.contains("advance_ms")) {
        // Read as a whole number within 64 bits (a conversion would wrap a
        // larger one); the sum is checked by the clock.
        const Json& by = body.at("advance_ms");
        if (by.is_number_unsigned() && by.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
          throw std::overflow_error("advance_ms " + by.dump() + " lies beyond the largest instant the clock can hold.");
        if (!by.is_number_integer()) throw std::invalid_argument("advance_ms");
        clock.advance_ms(by.get<int64_t>());
      }
      send_json(res, Json{{"value", clock.now_ms()}});
    } catch (const std::overflow_error& e) {
      send_json(res, Json{{"error", e.what()}}, 400);  // the clock is left where it was
    } catch (const std::exception&) {
      send_json(res, Json{{"error", "The clock needs {\"set_ms\": N} or {\"advance_ms\": N}."}}, 400);
    }
  });

  // Loopback only, whatever port was asked for.
  const char* host = "127.0.0.1";
  int port = options.port;
  if (port == 0) {
    port = server.bind_to_any_port(host);
    if (port <= 0) {
      std::cerr << "Cannot listen on " << host << "\n";
      return 1;
    }
  } else if (!server.bind_to_port(host, port)) {
    std::cerr << "Cannot listen on " << host << ":" << port << "\n";
    return 1;
  }

  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    server.stop();
  });
  stopper.detach();

  if (!program->backend_note().empty()) std::cerr << "note: " << program->backend_note() << "\n";
  std::cout << "database " << program->db_file() << "\n";
  std::cout << "listening on http://" << host << ":" << port << "/?token=" << token << std::endl;
  server.listen_after_bind();
  return 0;
}
