#pragma once
#include <string_view>

namespace varnio {

// The delimiter of CSV text: the most frequent of comma, semicolon and tab in
// its first record outside quoted cells; a comma when none occurs.
char detect_delimiter(std::string_view text);

}  // namespace varnio
