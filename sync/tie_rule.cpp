#include "sync/tie_rule.hpp"

#include <string>


namespace varnio {

namespace {

bool is_deleted(const Json& record) {
  auto it = record.find("deleted");
  if (it == record.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  return it->is_number() && it->get<double>() != 0;
}

// One field's values: null lowest, numbers below texts (a field holds one
// kind once the reading rules passed; the rest only keeps the order total).
int compare_values(const Json& a, const Json& b) {
  auto rank = [](const Json& v) { return v.is_null() ? 0 : v.is_number() ? 1 : 2; };
  if (rank(a) != rank(b)) return rank(a) < rank(b) ? -1 : 1;
  if (a.is_number()) {
    double x = a.get<double>(), y = b.get<double>();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (a.is_string()) {
    // std::string compares its bytes as unsigned values, as COLLATE "C" does.
    int c = a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  return 0;
}

}  // namespace

int tie_order(const Json& a, const Json& b, const SyncedTable& table) {
  bool a_deleted = is_deleted(a), b_deleted = is_deleted(b);
  if (a_deleted != b_deleted) return a_deleted ? 1 : -1;
  for (const std::string& column : table.columns)
    if (int c = compare_values(member_or_null(a, column), member_or_null(b, column)); c != 0) return c;
  return 0;
}

}  // namespace varnio
