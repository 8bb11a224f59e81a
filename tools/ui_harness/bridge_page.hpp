#pragma once
// The page as the harness serves it: ui/varnio_ui.html with a small script
// that defines window.varnio over fetch('/call/<op>') to this harness.
#include <string>
#include <vector>

namespace varnio::harness {

// The script that defines window.varnio: one Promise-returning function per
// operation in `operations`; a call posts its arguments as a JSON array with
// the token header, resolves to {"result": ...} and rejects with
// Error(message) on {"error": message}.
std::string bridge_script(const std::string& token, const std::vector<std::string>& operations);

// `page` with `script` inserted before </head> (at the start when there is
// no head), so it runs before any of the page's own scripts in its body.
std::string inject_script(const std::string& page, const std::string& script);

}  // namespace varnio::harness
