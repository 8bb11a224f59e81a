#pragma once
// Connects window.varnio in the page to the Api: injects the bridge script
// and answers each posted call from a worker thread, so that a long sync or
// import never blocks the window.
#include <webkit2/webkit2.h>

#include <memory>

#include "app/app.hpp"

namespace varnio::shell {

// Adds the bridge script and the "varnio" message handler to `manager`.
// The App is shared with the workers, so that it outlives any call still
// running when the window closes.
void install_bridge(WebKitUserContentManager* manager, std::shared_ptr<App> app);

}  // namespace varnio::shell
