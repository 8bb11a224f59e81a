#pragma once
// The order the breakdown tables show their groups in: highest unrounded
// profit first, equal profits by name (byte order), so the order never
// depends on how a hash map happens to hold them.
#include <algorithm>
#include <vector>

namespace varnio {

// Pointers to the entries of `groups` (a map from name to figures) in that
// order; `profit_of` reads an entry's profit from its figures.
template <class Groups, class ProfitOf>
std::vector<const typename Groups::value_type*> by_profit_then_name(const Groups& groups, ProfitOf profit_of) {
  std::vector<const typename Groups::value_type*> order;
  order.reserve(groups.size());
  for (const auto& entry : groups) order.push_back(&entry);
  std::sort(order.begin(), order.end(), [&](const auto* a, const auto* b) {
    double profit_a = profit_of(a->second), profit_b = profit_of(b->second);
    if (profit_a != profit_b) return profit_a > profit_b;
    return a->first < b->first;
  });
  return order;
}

}  // namespace varnio
