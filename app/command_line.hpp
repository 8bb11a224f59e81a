#pragma once
// One operation run from the command line, as varnio-call (and the test tool
// varnio-device) do it: JSON arguments in, one line of JSON out, and the exit
// status the tools promise.
#include <string>

#include "app/app.hpp"
#include "base/json.hpp"

namespace varnio {

// Runs `op` with `args` on `app`: prints the result as one line of JSON on
// stdout (0), a failing pure read's message on stderr (1), or "Unknown
// operation" (2); then ends the program the way the desktop program does
// (end_program) and returns the exit status.
int call_and_end(App& app, const std::string& op, Json args);

}  // namespace varnio
