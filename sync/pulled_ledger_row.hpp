#pragma once
// The reading rules a wallet, a ledger entry or a rate from the server must pass
// before the pull applies it: the JSON form of each field's server column,
// made from the table's field rows (store/ledger_tables.hpp,
// store/rates_table.hpp), then the rules of the local writes (store/wallets,
// store/ledger, store/rates).
#include <optional>
#include <string>

#include "base/json.hpp"

namespace varnio {

std::optional<std::string> pulled_wallet_problem(const Json& row);
std::optional<std::string> pulled_ledger_entry_problem(const Json& row);
std::optional<std::string> pulled_rate_problem(const Json& row);

}  // namespace varnio
