#pragma once
#include <string>

namespace varnio::shell {

// A native error message box; returns once the user has dismissed it.
// GTK must be initialised.
void show_error_box(const std::string& title, const std::string& text);

}  // namespace varnio::shell
