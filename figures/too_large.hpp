#pragma once
// A figure that does not fit a double (a sum over amounts that an earlier
// version stored beyond the reading rules' limit) would be written as null
// and shown as "—", as if there were nothing to count. The reads say so
// instead: their answer ends with the member
//   "too_large": {"figures": ["total_profit", "location_stats/0/profit"],
//                 "message": "Some figures are too large to work out: ..."}
// naming where each such number stands (slash-separated members and list
// positions, at most MAX_NAMED), and is left as it was when every number in
// it is finite. The numbers themselves stay null as before.
#include <string>
#include <vector>

#include "base/json.hpp"

namespace varnio {

class TooLargeFigures {
 public:
  static constexpr size_t MAX_NAMED = 20;
  // Looks at every number in `value`, which stands at `path` in the answer
  // ("" for the answer itself).
  void look(const Json& value, const std::string& path);
  // The same for element `index` of the list `list` ("cumulative", 3).
  void look(const Json& value, const char* list, size_t index);
  bool any() const { return count_ > 0; }
  // The "too_large" member's value.
  Json member() const;

 private:
  void walk(const Json& value, std::string& path);
  size_t count_ = 0;
  std::vector<std::string> named_;
};

// Adds "too_large" at the end of the object `answer` when a number in it is
// not finite.
void note_too_large(Json& answer);

}  // namespace varnio
