/*
 * Each function pairs a table's description with its value reader; the shared check runs that
 * reader last and turns only its ValidationError into a message, so any other exception reaches
 * the caller.
 */
#include "sync/pulled_ledger_row.hpp"

#include "store/ledger.hpp"
#include "store/ledger_tables.hpp"
#include "store/rates.hpp"
#include "store/wallets.hpp"
#include "sync/pulled_forms.hpp"

namespace varnio {

std::optional<std::string> pulled_wallet_problem(const Json& row) {
  return pulled_table_row_problem(WALLETS_TABLE, row, wallet_values);
}

std::optional<std::string> pulled_ledger_entry_problem(const Json& row) {
  return pulled_table_row_problem(LEDGER_ENTRIES_TABLE, row, ledger_entry_values);
}

std::optional<std::string> pulled_rate_problem(const Json& row) {
  return pulled_table_row_problem(RATES_TABLE, row, rate_values);
}

}  // namespace varnio
