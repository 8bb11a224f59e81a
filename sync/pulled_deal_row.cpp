/*
 * Both functions hand a table description and its value reader to one shared check, which returns
 * the first problem found.
 */
#include "sync/pulled_deal_row.hpp"

#include "store/deals.hpp"
#include "sync/pulled_forms.hpp"

namespace varnio {

std::optional<std::string> pulled_deal_problem(const Json& row) {
  return pulled_table_row_problem(DEALS_TABLE, row, deal_values);
}

std::optional<std::string> pulled_deal_entry_problem(const Json& row) {
  return pulled_table_row_problem(DEAL_ENTRIES_TABLE, row, deal_entry_values);
}

}  // namespace varnio
