#pragma once
// Assembles one running program: paths, the sign-in session, the sync engine,
// the schema and the Api, in start-up order. The desktop shell and
// varnio-call both start through here so that they behave alike.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "account/auth.hpp"
#include "api/api.hpp"
#include "backend/backend_config.hpp"
#include "app/paths.hpp"
#include "sync/sync.hpp"

namespace varnio {

struct App {
  Paths paths;
  BackendConfig backend;  // the project this build was configured for
  // What the live session timer reads; tests and the UI harness set it.
  Clock clock;
  // Shared: a background sync cycle keeps both alive while it runs, so the
  // program can end (and destroy the App) with a cycle in flight.
  std::shared_ptr<Auth> auth;
  std::shared_ptr<Sync> sync;
  std::unique_ptr<Api> api;
};

// How long the program's exit waits for a background sync cycle in flight.
inline constexpr std::chrono::milliseconds EXIT_WAIT_FOR_SYNC{3000};

// Sets up what the whole process shares (libcurl and through it OpenSSL).
// Call first thing in main, on the main thread, before any thread starts;
// assemble_app calls it too and later calls do nothing.
void init_process();

// The program's way out with `status`: waits up to `wait` for a background
// sync cycle in flight and returns `status` once none runs. When one is still
// running after that, the process ends at once (stdout and stderr flushed)
// without the usual tear-down, which would free the network library's state
// under the running cycle.
int end_program(const App& app, int status, std::chrono::milliseconds wait = EXIT_WAIT_FOR_SYNC);

// The program of this process: its own paths and the backend it was built for.
// Throws when the data folder cannot be created or the schema cannot be prepared.
std::unique_ptr<App> make_app(FileDialogs* dialogs, PagePrinter* printer = nullptr);

// Receives the reason of every nudge an operation asks for, in place of
// starting a background cycle (tests use it to decide when cycles run).
using NudgeHook = std::function<void(const std::string& reason)>;

// The same assembly over given paths and backend (the UI harness uses a
// throw-away folder and, in tests, the fake backend). Without `nudge`, each
// nudge starts a background cycle, as in the program.
std::unique_ptr<App> assemble_app(Paths paths, BackendConfig backend, FileDialogs* dialogs, NudgeHook nudge = {},
                                  PagePrinter* printer = nullptr);

}  // namespace varnio
