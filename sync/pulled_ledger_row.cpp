#include "sync/pulled_ledger_row.hpp"

#include <cmath>

#include "base/errors.hpp"
#include "store/ledger.hpp"
#include "store/wallets.hpp"
#include "sync/pulled_row.hpp"
#include "sync/timestamps.hpp"

namespace varnio {

namespace {

template <typename Read>
std::optional<std::string> rules_problem(const Json& row, Read&& read) {
  try {
    read(row);
  } catch (const ValidationError& e) {
    return e.what();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> pulled_wallet_problem(const Json& row) {
  if (auto problem = synced_row_bookkeeping_problem(row)) return problem;
  // The server's archived is a whole number, 0 or 1.
  if (!member_or_null(row, "archived").is_number_integer()) return "Archived must be 0 or 1.";
  return rules_problem(row, wallet_values);
}

std::optional<std::string> pulled_ledger_entry_problem(const Json& row) {
  if (auto problem = synced_row_bookkeeping_problem(row)) return problem;
  const Json& amount = member_or_null(row, "amount");
  if (!amount.is_number() || !std::isfinite(amount.get<double>())) return "Amount must be a number.";
  for (const char* text : {"kind", "date", "wallet"})
    if (!member_or_null(row, text).is_string()) return std::string(text) + " must be text.";
  return rules_problem(row, ledger_entry_values);
}

}  // namespace varnio
