#pragma once
// The harness's HTTP routes. Every request needs the harness's token: the
// page in its query, every other request in the X-Varnio-Token header.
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

#include <string>

#include "tools/ui_harness/harness_api.hpp"
#include "tools/ui_harness/scripted_dialogs.hpp"

namespace varnio::harness {

// What the routes serve; everything outlives the server.
struct Served {
  HarnessProgram& program;
  ScriptedDialogs& dialogs;
  std::string page_file;  // the built page, read again for every request of it
  std::string token;
};

// The page and the bridge.
void route_page(httplib::Server& server, const Served& served);
// The switches the browser tests use: the next dialog's answer, the dialogs
// shown, the program's files and backend, its clock.
void route_test_controls(httplib::Server& server, const Served& served);

}  // namespace varnio::harness
