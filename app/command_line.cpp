#include "app/command_line.hpp"

#include <iostream>

namespace varnio {

int call_and_end(App& app, const std::string& op, Json args) {
  if (!app.api->has(op)) {
    std::cerr << "Unknown operation: " << op << "\n";
    return 2;
  }
  int status = 0;
  try {
    // Written while the operation reads: a long list never sits whole in memory.
    JsonStream out([](std::string_view piece) { std::cout.write(piece.data(), static_cast<std::streamsize>(piece.size())); });
    app.api->write(op, std::move(args), out);
    out.flush();
    std::cout << std::endl;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    status = 1;
  }
  // A write may have nudged a sync cycle: the exit gives it a moment to end.
  return end_program(app, status);
}

}  // namespace varnio
