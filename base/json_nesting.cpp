#include "base/json_nesting.hpp"

#include <string>
#include <vector>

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

namespace {

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// How many values (scalars, arrays, objects; not member names) a text holds,
// counted where each begins: the first token, after a ':', after a '[' unless
// the array is empty, after a ',' between an array's elements. Stops counting
// at `limit` + 1. For a valid text this is what a parse meets; for any text it
// is at least what a parse meets before it fails, as a valid beginning is
// counted the same.
size_t json_values(std::string_view text, size_t limit) {
  size_t values = 0;
  std::vector<bool> in_array;  // per open bracket: an array (else an object)
  bool in_string = false, escaped = false, value_next = true;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (is_json_space(c)) continue;
    if (value_next) {
      value_next = false;
      if (c != ']' && ++values > limit) return values;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
        in_array.push_back(true);
        value_next = true;
        break;
      case '{':
        in_array.push_back(false);
        break;
      case ']':
      case '}':
        if (!in_array.empty()) in_array.pop_back();
        break;
      case ':':
        value_next = true;
        break;
      case ',':
        value_next = !in_array.empty() && in_array.back();
        break;
      default:
        break;
    }
  }
  return values;
}

}  // namespace

Json parse_bounded(std::string_view text, size_t max_depth, size_t max_values) {
  if (json_nesting(text, max_depth) > max_depth)
    throw JsonTooDeep("nested deeper than " + std::to_string(max_depth) + " levels");
  // Within the bound, the plain parse: it builds the value without a call
  // for every value met, which on a page of 500 records is most of the
  // parse. Over it, the counting parse tells when the bound is passed.
  if (json_values(text, max_values) <= max_values) return Json::parse(text);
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
