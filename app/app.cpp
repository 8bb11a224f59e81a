#include "app/app.hpp"

#include <cstdio>
#include <cstdlib>

#include "backend/http_exchange.hpp"
#include "store/schema.hpp"

namespace varnio {

void init_process() { init_http(); }

int end_program(const App& app, int status, std::chrono::milliseconds wait) {
  if (!app.sync || app.sync->wait_for_nudges(wait)) return status;
  std::fflush(nullptr);
  std::_Exit(status);
}

std::unique_ptr<App> make_app(FileDialogs* dialogs, PagePrinter* printer) {
  return assemble_app(Paths::for_this_process(), BackendConfig::built_in(), dialogs, {}, printer);
}

std::unique_ptr<App> assemble_app(Paths paths, BackendConfig backend, FileDialogs* dialogs, NudgeHook nudge,
                                  PagePrinter* printer) {
  init_process();  // before the first thread that could reach the network
  auto app = std::make_unique<App>();
  app->paths = std::move(paths);
  app->backend = std::move(backend);
  app->auth = std::make_shared<Auth>(app->backend, app->paths.auth_file());
  app->sync = Sync::create(app->auth, app->paths.db_file);
  prepare_db_file(app->paths.db_file, app->paths.data_dir);
  init_db(app->paths.db_file);

  ApiContext context;
  context.db_file = app->paths.db_file;
  context.dialogs = dialogs;
  context.printer = printer;
  context.auth = app->auth.get();
  context.sync = app->sync.get();
  context.clock = &app->clock;
  if (nudge) {
    context.nudge = std::move(nudge);
  } else {
    // The hook holds its own reference, so it never outlives the engine.
    context.nudge = [sync = app->sync](const std::string& reason) { sync->nudge(reason); };
  }
  app->api = std::make_unique<Api>(std::move(context));
  return app;
}

}  // namespace varnio
