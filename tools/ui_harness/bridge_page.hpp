#pragma once
// The page as the harness serves it: the built page (build/varnio_ui.html)
// with the program's own bridge script, whose transport posts each message to
// this harness.
#include <string>
#include <vector>

namespace varnio::harness {

// The bridge script of the desktop window with a transport that posts the
// message text to POST /bridge (with the token header) and answers with the
// envelope text (the code only, without a <script> element).
std::string bridge_script(const std::string& token, const std::vector<std::string>& operations);

// `page` with `script` in a <script> element inserted before </head> (at the
// start when there is no head), so it runs before any of the page's own
// scripts in its body.
//
// The page's Content-Security-Policy (ui/policy.txt) allows only the page's
// own inline script, by its hash, and no request at all. The window injects
// its bridge as a user script and answers it through a script message
// handler, neither of which a page policy governs; the harness can only put
// the bridge into the page, and its transport is a request to this same
// origin. So it adds the hash of exactly this script to the policy's
// script-src, and turns connect-src 'none' into 'self'. Nothing else is
// loosened: any other inline script still may not run, and no request may
// leave for anywhere else.
std::string inject_script(const std::string& page, const std::string& script);

// "sha256-<base64 digest>" of `script`, as a policy names an inline script.
std::string script_hash(const std::string& script);

}  // namespace varnio::harness
