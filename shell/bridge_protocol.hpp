#pragma once
// What travels over the script bridge, free of GTK so it can be unit-tested.
//
// The page calls window.varnio.NAME(...args). The injected script posts the
// text {"op": NAME, "args": [...]} to the "varnio" message handler and gets
// back the text of an envelope: {"value": RESULT} when the operation
// answered, {"error": MESSAGE} when a pure read failed (or the call itself
// was malformed). The script resolves with RESULT or rejects with
// new Error(MESSAGE). Writes answer with their result object and so always
// resolve.
#include <string>
#include <vector>

#include "api/api.hpp"

namespace varnio::shell {

inline constexpr const char* BRIDGE_HANDLER_NAME = "varnio";

// The script injected at document start, before any script of the page:
// defines window.varnio with one Promise-returning function per name.
std::string bridge_script(const std::vector<std::string>& operation_names);

// Runs one posted message against `api` and returns the envelope text.
// Never throws: every failure becomes an {"error": ...} envelope. Only the
// public operations (those in api.operation_names()) can be called.
std::string answer_bridge_message(const Api& api, const std::string& message_text);

}  // namespace varnio::shell
