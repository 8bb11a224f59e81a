/*
 * Answers the harness's HTTP requests by passing them to the program and the scripted dialogs held
 * in Served. The page route checks the token in the query and builds the page with the bridge
 * script in it; the other routes go through guarded(), which checks the header before the handler
 * runs. Bridge messages reach the same Api whose operation names were written into the page, while
 * the test routes change or report the dialogs, the clock and the program's files.
 */
#include "tools/ui_harness/harness_routes.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "api/bridge_protocol.hpp"
#include "tools/ui_harness/bridge_page.hpp"

namespace varnio::harness {

namespace {

// Binary mode keeps the page's bytes as they are on disk. A file that cannot be opened throws,
// which the page route turns into a 500.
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
  res.set_content(to_bridge_text(body), "application/json");
}

// A missing header reads as an empty string, which cannot equal the token made at start, so it is
// refused like a wrong one.
bool authorised(const Served& served, const httplib::Request& req) {
  return req.get_header_value("X-Varnio-Token") == served.token;
}

void refuse(httplib::Response& res) { send_json(res, Json{{"error", "Forbidden."}}, 403); }

// A route that answers only requests carrying the token in their header.
httplib::Server::Handler guarded(const Served& served, httplib::Server::Handler handler) {
  // The handler is moved into the closure but `served` is held by reference, so it must outlive
  // the server that keeps the closure.
  return [&served, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
    if (!authorised(served, req)) return refuse(res);
    handler(req, res);
  };
}

// {"set_ms": N} or {"advance_ms": N}: the clock's new time in ms.
void answer_clock(Clock& clock, const httplib::Request& req, httplib::Response& res) {
  try {
    Json body = Json::parse(req.body);
    // set_ms is applied first, so a body with both moves on from the new time: set_ms 1000 with
    // advance_ms 500 gives 1500. A body with neither only reads the clock.
    if (body.contains("set_ms")) clock.set_ms(body.at("set_ms").get<int64_t>());
    if (body.contains("advance_ms")) {
      // Read as a whole number within 64 bits (a conversion would wrap a
      // larger one); the sum is checked by the clock.
      const Json& by = body.at("advance_ms");
      // 9223372036854775808 parses as unsigned and is one above INT64_MAX; get<int64_t>() would
      // make it negative and move the clock back. A fraction such as 1.5 passes this test and is
      // stopped by the next one.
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
}

}  // namespace

void route_page(httplib::Server& server, const Served& served) {
  server.Get("/", [&served](const httplib::Request& req, httplib::Response& res) {
    // A browser opening an address cannot add a header of its own, so this route reads the token
    // from the query and does not use guarded().
    if (req.get_param_value("token") != served.token) return refuse(res);
    try {
      std::string page = inject_script(read_file(served.page_file),
                                       bridge_script(served.token, served.program.api().operation_names()));
      res.set_header("Cache-Control", "no-store");
      res.set_content(page, "text/html; charset=utf-8");
    } catch (const std::exception& e) {
      res.status = 500;
      res.set_content(e.what(), "text/plain; charset=utf-8");
    }
  });

  server.Post("/bridge", guarded(served, [&served](const httplib::Request& req, httplib::Response& res) {
                res.set_header("Cache-Control", "no-store");
                res.set_content(answer_bridge_message(served.program.api(), req.body), "application/json");
              }));
}

void route_test_controls(httplib::Server& server, const Served& served) {
  server.Post("/test/dialog", guarded(served, [&served](const httplib::Request& req, httplib::Response& res) {
                try {
                  // Text that does not parse throws before queue() is called, so a refused body
                  // leaves no answer behind for a later dialog.
                  served.dialogs.queue(Json::parse(req.body));
                  send_json(res, Json{{"value", true}});
                } catch (const std::exception&) {
                  send_json(res, Json{{"error", "The dialog answer is not JSON."}}, 400);
                }
              }));

  server.Get("/test/dialogs", guarded(served, [&served](const httplib::Request&, httplib::Response& res) {
               send_json(res, Json{{"value", served.dialogs.shown()}});
             }));

  server.Get("/test/info", guarded(served, [&served](const httplib::Request&, httplib::Response& res) {
               send_json(res, Json{{"value",
                                    {{"db_file", served.program.db_file()},
                                     {"backend_wired", served.program.backend_wired()}}}});
             }));

  server.Post("/test/clock", guarded(served, [&served](const httplib::Request& req, httplib::Response& res) {
                answer_clock(served.program.clock(), req, res);
              }));
}

}  // namespace varnio::harness
