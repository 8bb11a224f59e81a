#pragma once
// The wallet a session was played from: the one that paid its buy-in and
// took its cash-out. A session names it by the wallet's uuid, without a
// foreign key, since a session may reach this computer before its wallet
// does; one that names none, or a wallet the log does not hold, counts in
// the default wallet (figures/balances.hpp).
#include <cstddef>
#include <optional>
#include <string>

#include "base/json.hpp"
#include "store/db.hpp"
#include "store/record_fields.hpp"

namespace varnio {

// The wallet of a field object's member: nothing for null, "" or an absent
// member, else a text of 1 to MAX_SESSION_WALLET_CHARACTERS characters. Throws ValidationError. It does
// not look at whether the wallet exists: a pulled row passes it too.
std::optional<std::string> read_session_wallet(const Json& value);

// The check of a page write: a wallet the session did not name before must
// be a live wallet that is not archived; keeping the stored one never fails.
void check_session_wallet(Connection& conn, const std::optional<std::string>& wallet,
                          const std::optional<std::string>& stored = std::nullopt);

// The wallet of the session added last, kept on this computer so that the
// next new session starts in it; nothing when that session named none or
// the wallet is no longer live and open.
void remember_session_wallet(Connection& conn, const std::optional<std::string>& wallet);
std::optional<std::string> last_session_wallet(Connection& conn);

}  // namespace varnio
