#pragma once
// The key under which a column name or a cell value is compared with the
// names a reader knows.
#include <string>
#include <string_view>

namespace varnio {

// Lower-cases the text and drops every character that is not a letter or a
// digit, so that "Buy-in", "BUY IN" and "buy_in" all become "buyin".
std::string name_key(std::string_view text);

}  // namespace varnio
