#include "api/bridge_protocol.hpp"

#include <algorithm>

#include "api/bridge_message.hpp"

namespace varnio {

std::string bridge_script(const std::vector<std::string>& operation_names, const std::string& transport_js) {
  Json names = Json::array();
  for (const std::string& name : operation_names)
    if (!name.empty() && name.front() != '_') names.push_back(name);

  // The transport and JSON are captured now, so a page script that later
  // replaces window.webkit, fetch or JSON cannot redirect the bridge.
  return R"JS((function () {
  "use strict";
  var post = )JS" + transport_js + R"JS(;
  var stringify = JSON.stringify, parse = JSON.parse;
  var names = )JS" +
         names.dump() + R"JS(;
  var api = {};
  names.forEach(function (name) {
    api[name] = function () {
      var args = Array.prototype.map.call(arguments, function (a) { return a === undefined ? null : a; });
      var message;
      try {
        message = stringify({ op: name, args: args });
      } catch (e) {
        return Promise.reject(new Error("Arguments of " + name + " cannot be sent: " + e.message));
      }
      return post(message).then(function (text) {
        var answer = parse(text);
        if (Object.prototype.hasOwnProperty.call(answer, "error")) throw new Error(answer.error);
        return answer.value;
      });
    };
  });
  Object.defineProperty(window, "varnio", { value: Object.freeze(api), enumerable: true });
})();
)JS";
}

namespace {

std::string error_envelope(const std::string& message) { return to_bridge_text(Json{{"error", message}}); }

}  // namespace

std::string answer_bridge_message(const Api& api, const std::string& message_text) {
  BridgeCall call = decode_bridge_message(message_text);
  if (call.error) return error_envelope(*call.error);
  const std::string& op = call.op;

  // Names starting with "_" are the program's own helpers: never from the page.
  if (op.empty() || op.front() == '_' || !api.has(op))
    return error_envelope(UnknownOperation(op).what());

  try {
    // {"value": answer}, the answer written into the text while it is read.
    std::string text = "{\"value\":";
    JsonStream out([&text](std::string_view piece) { text.append(piece); });
    api.write(op, std::move(call.args), out);
    out.flush();
    text += "}";
    return text;
  } catch (const std::exception& e) {
    return error_envelope(e.what());
  } catch (...) {
    return error_envelope("The operation " + op + " failed.");
  }
}

}  // namespace varnio
