#pragma once
// The result objects that operations which change something answer with:
// {"ok": true, ...members} on success, {"ok": false, "error": message} on
// failure (followed by "field" and "code" when it refuses one field's value,
// see ValidationError), {"ok": false, "cancelled": true} when the user
// dismissed a dialog.
// Every result object of the program is spelled in result.cpp.
#include <functional>
#include <string>

#include "base/json.hpp"

namespace varnio {

Json ok_result();
// {"ok": true} followed by `members` in their order.
Json ok_result(const Json& members);
// `result` with `members` appended in their order (existing keys are replaced in place).
Json with_members(Json result, const Json& members);

Json error_result(const std::string& message);
// {"ok": false, "error": message, "field": field, "code": code}: the last two
// only for a refusal that names its field.
Json error_result(const std::string& message, const std::string& field, const std::string& code);
// A failure result that carries further members before the message.
Json error_result(const Json& members, const std::string& message);

Json cancelled_result();

// True for a result object that says ok.
bool is_ok(const Json& result);

// Runs `body` and words any failure as {"ok": false, "error": message}, with
// the field and code of a ValidationError that names them.
Json as_result(const std::function<Json()>& body);

}  // namespace varnio
