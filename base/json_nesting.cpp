#include "base/json_nesting.hpp"

#include <string>

namespace varnio {

size_t json_nesting(std::string_view text, size_t limit) {
  size_t depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > limit) return deepest;
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;  // unbalanced text is the parser's to refuse
        break;
      default:
        break;
    }
  }
  return deepest;
}

Json parse_bounded(std::string_view text, size_t max_depth, size_t max_values) {
  if (json_nesting(text, max_depth) > max_depth)
    throw JsonTooDeep("nested deeper than " + std::to_string(max_depth) + " levels");
  size_t values = 0;
  auto count = [&](int, Json::parse_event_t event, Json&) {
    if (event == Json::parse_event_t::value || event == Json::parse_event_t::object_start ||
        event == Json::parse_event_t::array_start) {
      if (++values > max_values) throw JsonTooLarge("more than " + std::to_string(max_values) + " values");
    }
    return true;
  };
  return Json::parse(text, count);
}

Json parse_nesting_limited(std::string_view text) {
  if (json_nesting(text) > MAX_JSON_NESTING)
    throw JsonTooDeep("Arguments nested deeper than " + std::to_string(MAX_JSON_NESTING) + " levels are refused.");
  return Json::parse(text);
}

}  // namespace varnio
