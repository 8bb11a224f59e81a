// varnio-device --backend-url URL --data DIR OP [ARG ...]: varnio-call for
// tests that need a backend chosen at run time (the fake one on 127.0.0.1).
// One device is one data folder: its database and its sign-in session. The
// program is assembled and ended exactly as varnio-call does it, so a run is
// a real start, one operation and a real exit, nudged sync cycle included.
// Prints the result as one line of JSON; exit status as varnio-call.
#include <iostream>
#include <string>

#include "app/app.hpp"
#include "app/command_line.hpp"
#include "base/json_nesting.hpp"
#include "fake_backend.hpp"

int main(int argc, char** argv) {
  varnio::init_process();
  std::string url, data;
  int at = 1;
  for (; at + 1 < argc; at += 2) {
    std::string flag = argv[at];
    if (flag == "--backend-url") url = argv[at + 1];
    else if (flag == "--data") data = argv[at + 1];
    else break;
  }
  if (url.empty() || data.empty() || at >= argc) {
    std::cerr << "usage: varnio-device --backend-url URL --data DIR OP [ARG ...]\n";
    return 2;
  }
  std::string op = argv[at++];
  varnio::Json args = varnio::Json::array();
  for (; at < argc; ++at) {
    try {
      args.push_back(varnio::parse_nesting_limited(argv[at]));
    } catch (const std::exception& e) {
      std::cerr << "Argument is not usable JSON: " << e.what() << "\n";
      return 2;
    }
  }

  std::unique_ptr<varnio::App> app;
  try {
    varnio::BackendConfig backend;
    backend.url = url;
    backend.project = varnio::fake::FakeBackend::PROJECT;
    backend.anon_key = varnio::fake::FakeBackend::ANON_KEY;
    varnio::Paths paths;
    paths.program_folder = data;
    paths.data_dir = data;
    varnio::create_private_folder(data);
    paths.db_file = data + "/varnio.db";
    app = varnio::assemble_app(std::move(paths), std::move(backend), nullptr);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return varnio::call_and_end(*app, op, std::move(args));
}
