// varnio-call OP [ARG ...]: runs one bridge operation through the program's
// own operation table, against the program's own database. Each ARG is one
// JSON value. Prints the result as one line of JSON. --help lists the
// operations with their arguments; --version prints the version.
// Exit status: 0 success; 1 a pure read failed (message on stderr) or the
// program could not start; 2 unknown operation or an ARG that is not JSON.
#include <cstdio>
#include <iostream>

#include "app/app.hpp"
#include "api/call_help.hpp"
#include "app/command_line.hpp"
#include "base/json_nesting.hpp"

int main(int argc, char** argv) {
  varnio::init_process();
  if (argc < 2) {
    std::cerr << "usage: varnio-call OP [ARG ...]  (each ARG is one JSON value; --help lists the operations)\n";
    return 2;
  }
  if (auto status = varnio::answer_call_option(argv[1], std::cout, std::cerr)) return *status;
  std::string op = argv[1];
  varnio::Json args = varnio::Json::array();
  for (int i = 2; i < argc; ++i) {
    try {
      args.push_back(varnio::parse_nesting_limited(argv[i]));
    } catch (const varnio::JsonTooDeep& e) {
      std::cerr << "Argument " << (i - 1) << ": " << e.what() << "\n";
      return 2;
    } catch (const std::exception&) {
      std::cerr << "Argument " << (i - 1) << " is not JSON: " << argv[i] << "\n";
      return 2;
    }
  }

  std::unique_ptr<varnio::App> app;
  try {
    app = varnio::make_app(nullptr);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return varnio::call_and_end(*app, op, std::move(args));
}
