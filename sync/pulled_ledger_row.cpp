#include "sync/pulled_ledger_row.hpp"

#include "base/errors.hpp"
#include "store/ledger.hpp"
#include "store/ledger_tables.hpp"
#include "store/wallets.hpp"
#include "sync/pulled_forms.hpp"

namespace varnio {

namespace {

// A required field must come in the JSON form its server column gives:
// text, a finite number, or a whole number (the reading rules also take
// looser forms from the page, such as `true` for 1 or "5" for 5). An
// optional field is the reading rules' to read.
std::optional<std::string> form_problem(const LocalSyncedTable& table, const Json& row) {
  for (const RecordField& field : table.fields) {
    if (!field.required) continue;
    if (auto problem = pulled_form_problem(field, field.label, member_or_null(row, field.name))) return problem;
  }
  return std::nullopt;
}

template <typename Read>
std::optional<std::string> row_problem(const LocalSyncedTable& table, const Json& row, Read&& read) {
  if (auto problem = synced_row_bookkeeping_problem(row)) return problem;
  if (auto problem = form_problem(table, row)) return problem;
  try {
    read(row);
  } catch (const ValidationError& e) {
    return e.what();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> pulled_wallet_problem(const Json& row) {
  return row_problem(WALLETS_TABLE, row, wallet_values);
}

std::optional<std::string> pulled_ledger_entry_problem(const Json& row) {
  return row_problem(LEDGER_ENTRIES_TABLE, row, ledger_entry_values);
}

}  // namespace varnio
