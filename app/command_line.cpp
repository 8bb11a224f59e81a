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
    std::cout << to_bridge_text(app.api->call(op, std::move(args))) << std::endl;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    status = 1;
  }
  // A write may have nudged a sync cycle: the exit gives it a moment to end.
  return end_program(app, status);
}

}  // namespace varnio
