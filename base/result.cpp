#include "base/result.hpp"

#include <exception>

#include "base/errors.hpp"

namespace varnio {

Json ok_result() { return Json{{"ok", true}}; }

Json ok_result(const Json& members) { return with_members(ok_result(), members); }

Json with_members(Json result, const Json& members) {
  for (const auto& [key, value] : members.items()) result[key] = value;
  return result;
}

Json error_result(const std::string& message) { return Json{{"ok", false}, {"error", message}}; }

Json error_result(const std::string& message, const std::string& field, const std::string& code) {
  Json result = error_result(message);
  // The code says which rule of the field was broken: an answer names both
  // or neither, so that a refusal of an argument (an id, the bankroll) reads
  // as it always has.
  if (field.empty()) return result;
  result["field"] = field;
  if (!code.empty()) result["code"] = code;
  return result;
}

Json error_result(const Json& members, const std::string& message) {
  Json result = with_members(Json{{"ok", false}}, members);
  result["error"] = message;
  return result;
}

Json cancelled_result() { return Json{{"ok", false}, {"cancelled", true}}; }

bool is_ok(const Json& result) { return result.is_object() && result.value("ok", false); }

Json as_result(const std::function<Json()>& body) {
  try {
    return body();
  } catch (const ValidationError& e) {
    return error_result(e.what(), e.field(), e.code());
  } catch (const std::exception& e) {
    return error_result(e.what());
  }
}

}  // namespace varnio
