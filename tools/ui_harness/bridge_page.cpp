#include "tools/ui_harness/bridge_page.hpp"

#include <openssl/evp.h>

#include "api/bridge_protocol.hpp"
#include "base/json.hpp"

namespace varnio::harness {

std::string bridge_script(const std::string& token, const std::vector<std::string>& operations) {
  // The token goes in as a JSON literal; it is hex and holds no "</".
  const std::string transport = R"JS((function () {
    var send = window.fetch.bind(window);
    var token = )JS" + Json(token).dump() + R"JS(;
    return function (text) {
      return send("/bridge", {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Varnio-Token": token },
        body: text
      }).then(function (response) { return response.text(); });
    };
  })())JS";
  return varnio::bridge_script(operations, transport);
}

std::string script_hash(const std::string& script) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  EVP_Digest(script.data(), script.size(), digest, &digest_length, EVP_sha256(), nullptr);
  unsigned char base64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  int length = EVP_EncodeBlock(base64, digest, static_cast<int>(digest_length));
  return "sha256-" + std::string(reinterpret_cast<const char*>(base64), static_cast<size_t>(length));
}

std::string inject_script(const std::string& page, const std::string& script) {
  std::string element = "<script>" + script + "</script>\n";
  std::string with_hash = page;
  // The first script-src is the page's policy (in its head, before any script).
  const std::string directive = "script-src ";
  if (auto policy = with_hash.find(directive); policy != std::string::npos)
    with_hash.insert(policy + directive.size(), "'" + script_hash(script) + "' ");
  // The bridge's own requests go to this harness, the page's origin.
  const std::string closed = "connect-src 'none'";
  if (auto connect = with_hash.find(closed); connect != std::string::npos)
    with_hash.replace(connect, closed.size(), "connect-src 'self'");
  auto at = with_hash.find("</head>");
  if (at == std::string::npos) return element + with_hash;
  return with_hash.substr(0, at) + element + with_hash.substr(at);
}

}  // namespace varnio::harness
