#include "tools/ui_harness/bridge_page.hpp"

#include "store/json.hpp"

namespace varnio::harness {

std::string bridge_script(const std::string& token, const std::vector<std::string>& operations) {
  // The token and names go in as JSON literals; neither holds "</".
  return "<script>\n(() => {\n"
         "  const token = " + Json(token).dump() + ";\n"
         "  const operations = " + Json(operations).dump() + ";\n"
         R"JS(  const call = async (name, args) => {
    const response = await fetch('/call/' + name, {
      method: 'POST',
      headers: {'Content-Type': 'application/json', 'X-Varnio-Token': token},
      body: JSON.stringify(args),
    });
    const answer = await response.json();
    if (answer && Object.prototype.hasOwnProperty.call(answer, 'error')) throw new Error(String(answer.error));
    return answer.result;
  };
  const bridge = {};
  for (const name of operations) bridge[name] = (...args) => call(name, args);
  Object.defineProperty(window, 'varnio', {value: Object.freeze(bridge), writable: false, configurable: false});
})();
</script>
)JS";
}

std::string inject_script(const std::string& page, const std::string& script) {
  auto at = page.find("</head>");
  if (at == std::string::npos) return script + page;
  return page.substr(0, at) + script + page.substr(at);
}

}  // namespace varnio::harness
