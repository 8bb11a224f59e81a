#pragma once
// The program's one window: a web view that shows the page copy and nothing
// else, with the script bridge installed.
#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app.hpp"

namespace varnio::shell {

inline constexpr int WINDOW_WIDTH = 1280;
inline constexpr int WINDOW_HEIGHT = 820;
inline constexpr int WINDOW_MIN_WIDTH = 960;
inline constexpr int WINDOW_MIN_HEIGHT = 640;
inline constexpr const char* WINDOW_BACKGROUND = "#0C1322";

// Creates the window (not yet shown) loading `page` with the bridge to
// `app`, under the Content-Security-Policy `policy` (the page's own, see
// PageCopy::policy). Destroying the window quits the GTK main loop.
GtkWindow* create_main_window(const std::filesystem::path& page, const std::string& policy, std::shared_ptr<App> app);

}  // namespace varnio::shell
