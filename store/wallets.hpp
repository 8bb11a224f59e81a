#pragma once
// Wallets: where a player keeps poker money (a cash box, an online site, a
// casino cage). Each is a synced record named by its uuid. A wallet that a
// ledger entry names is archived, never deleted.
#include <optional>
#include <string>

#include "base/json.hpp"
#include "store/db.hpp"
#include "store/ledger_tables.hpp"

namespace varnio {


struct WalletValues {
  std::string name;                 // trimmed, 1 to 60 characters
  std::string kind;                 // "cash", "online" or "other"
  std::optional<std::string> currency;  // a label shown beside amounts, trimmed, up to 10 characters
  bool archived = false;
};

// The reading rules of a wallet: the writes, the rows read back and the rows
// pulled from the server all pass them. `archived` may be a boolean or 0/1
// (the stored form). Throws ValidationError naming the first problem.
WalletValues wallet_values(const Json& fields);

// A wallet as the page reads it: {"uuid", "name", "kind", "currency", "archived"}.
Json wallet_object(const std::string& uuid, const WalletValues& values);

// Every wallet not deleted, open ones first, then by name ignoring ASCII
// case, equal names by uuid (an order every device shares):
// {"wallets": [...], "unreadable": rows skipped because they fail the
//  reading rules, "unreadable_message": why the first was skipped, or null,
//  "last_session_wallet": the wallet a new session starts in, or null,
//  "default_wallet": the wallet sessions without one count in, or null,
//  "twins": the groups of open wallets sharing a name, each a list of uuids}.
Json get_wallets(const std::string& db_file);
// The wallets alone ("wallets", "unreadable", "unreadable_message"), in that
// order, inside the caller's connection.
Json wallets_in(Connection& conn);

// The writes commit once and throw on failure; nothing is written then. A
// name being given (a new wallet, a rename) must differ, ignoring ASCII
// case, from every other live wallet's (live: neither deleted nor
// archived). Keeping a name, or a restore from the archive, is never
// refused for it: two devices may each have made a wallet of one name.
Json add_wallet(const std::string& db_file, const Json& fields);  // the new wallet
// The same inside the caller's transaction, without a commit: the new uuid.
std::string insert_wallet(Connection& conn, const WalletValues& values);
void update_wallet(const std::string& db_file, const Json& uuid, const Json& fields);
void set_wallet_archived(const std::string& db_file, const Json& uuid, const Json& archived);
// Refused (ValidationError) while a live ledger entry or session names the wallet.
void delete_wallet(const std::string& db_file, const Json& uuid);

// The row id of the wallet `uuid` that is not deleted; throws
// ValidationError when there is none.
int64_t live_wallet_id(Connection& conn, const std::string& uuid);
// Fails (ValidationError) unless the wallet `uuid` exists, is not deleted
// and is not archived: only such a wallet takes new money or new sessions.
void check_wallet_open(Connection& conn, const std::string& uuid);
// A wallet uuid argument as text; throws ValidationError for anything else.
std::string read_wallet_uuid(const Json& uuid, const char* what = "Wallet");

}  // namespace varnio
