#pragma once
// Ledger entries: money moved into, out of or between wallets. Each is a
// synced record named by its uuid:
//   deposit     money put into a wallet            (amount > 0)
//   withdrawal  money taken out of a wallet        (amount > 0)
//   transfer    from `wallet` to `to_wallet`, one entry (amount > 0)
//   bonus       bonus or rakeback credited         (amount > 0)
//   adjustment  a correction, signed (amount != 0), with a required note
#include <optional>
#include <string>
#include <tuple>

#include "base/json.hpp"
#include "store/db.hpp"
#include "store/ledger_tables.hpp"

namespace varnio {

constexpr int64_t MAX_LEDGER_PAGE_LIMIT = 1000;

struct LedgerEntryValues {
  std::string kind;
  double amount = 0;
  std::string date;                      // YYYY-MM-DD, as session dates are
  std::string wallet;                    // uuid of the wallet the entry belongs to (the source of a transfer)
  std::optional<std::string> to_wallet;  // uuid of a transfer's destination; none for other kinds
  std::optional<std::string> note;       // up to 1,000 characters
  // What a transfer brought into `to_wallet`, in that wallet's currency, when
  // it differs from the amount sent (wallets of two currencies); none: the
  // amount sent arrived. Only a transfer has one.
  std::optional<double> received_amount;
};

// Every value of an entry, in the order above: two entries whose members are
// equal are the same entry (an import recognises the rows already in the
// ledger by them). A new field of the entry belongs here too.
inline auto ledger_entry_members(const LedgerEntryValues& v) {
  return std::tie(v.kind, v.amount, v.date, v.wallet, v.to_wallet, v.note, v.received_amount);
}

// The reading rules of an entry (writes, rows read back, rows pulled); they
// do not look at whether the wallets exist. Throws ValidationError.
LedgerEntryValues ledger_entry_values(const Json& fields);

// {"uuid", "kind", "amount", "date", "wallet", "to_wallet", "note", "received_amount"}.
Json ledger_entry_object(const std::string& uuid, const LedgerEntryValues& values);

// One stretch of the entries in `filter`, newest first:
// {"total": entries in the filter, "entries": at most `limit` from `offset`,
//  "unreadable": rows of the stretch skipped because they fail the reading
//  rules, "unreadable_message": why the first was, or null}.
// The filter (null for all) may hold "wallet" (a uuid: entries from or to
// it), "kind", "start_date" and "end_date" (inclusive).
Json get_ledger_entries(const std::string& db_file, const Json& filter, const Json& offset, const Json& limit);

// The writes commit once and throw on failure. A wallet a new entry names,
// or one an edit puts in place of the stored one, must exist and must not be
// archived; an edit that keeps the stored wallet (and destination) is never
// refused for it.
Json add_ledger_entry(const std::string& db_file, const Json& fields);  // the new entry
void update_ledger_entry(const std::string& db_file, const Json& uuid, const Json& fields);

// The insert of new entries, prepared once by a caller that adds many in its
// own transaction (an import)...
Statement prepare_ledger_entry_insert(Connection& conn);
// ... and one new live entry through it, stamped now; answers its uuid. The
// wallets it names are not looked at: the caller found or made them.
std::string insert_new_ledger_entry(Statement& insert, const LedgerEntryValues& values);
void delete_ledger_entry(const std::string& db_file, const Json& uuid);

// True when the log holds a live entry.
bool ledger_has_entries(Connection& conn);

}  // namespace varnio
