#pragma once
// A write's refusal as the player reads it: the result object without the
// "field" and "code" members that name what it refuses, for the tests that
// compare the words alone.
#include "base/json.hpp"

namespace varnio::testing {

inline Json refusal_words(Json result) {
  if (result.is_object()) {
    result.erase("field");
    result.erase("code");
  }
  return result;
}

}  // namespace varnio::testing
