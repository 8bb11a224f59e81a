#pragma once
// A guard against JSON nested so deeply that copying, printing or destroying
// the parsed value would exhaust the stack: the text is measured before it is
// parsed, by a scan that does not recurse.
#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "base/json.hpp"

namespace varnio {

// Deeper than any argument an operation takes (a record object inside the
// argument list is three levels).
inline constexpr size_t MAX_JSON_NESTING = 64;

class JsonTooDeep : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The deepest nesting of arrays and objects in `text` (brackets inside
// strings do not count). Stops counting at `limit` + 1.
size_t json_nesting(std::string_view text, size_t limit = MAX_JSON_NESTING);

// More values in one text than its reader takes.
class JsonTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses `text` under two bounds, so that an answer from elsewhere cannot
// make the program build a value of any size it likes: nesting deeper than
// `max_depth` throws JsonTooDeep before anything is parsed, more than
// `max_values` values (every scalar, array and object counts one; member
// names do not) throws JsonTooLarge as soon as the parse passes the bound.
// Other failures throw the JSON library's parse error.
Json parse_bounded(std::string_view text, size_t max_depth, size_t max_values);

// Parses `text` after refusing nesting deeper than MAX_JSON_NESTING with
// JsonTooDeep (what: "Arguments nested deeper than 64 levels are refused.").
// Other failures throw the JSON library's parse error.
Json parse_nesting_limited(std::string_view text);

}  // namespace varnio
