#pragma once
// Deals and deal entries: their reading rules and the reads and writes the
// page uses. The kinds, terms and rules are in docs/staking.md ("Records").
//   deal kinds   sale     markup (default 1, at least 1)
//                backing  share p (default 100, 0 < p <= 100), cut c
//                         (0 <= c <= 100, required), makeup (0 or 1, default 0)
//                swap     swap_percent x (0 < x <= 100, required)
//   entry kinds  payment_in, payment_out, swap_received  (amount > 0)
//                settlement  (signed: + received by the player, - paid; 0 allowed)
// An entry with an amount other than 0 names the wallet the money moved in.
#include <cstdint>
#include <optional>
#include <string>

#include "base/json.hpp"
#include "store/db.hpp"
#include "store/deal_tables.hpp"

namespace varnio {

struct DealValues {
  std::string name;  // 1 to 60 characters, trimmed
  std::string kind;  // sale, backing or swap
  std::optional<double> markup, share, cut;
  std::optional<int64_t> makeup;
  std::optional<double> swap_percent;
  std::optional<std::string> start_date, end_date;  // YYYY-MM-DD, start <= end
  std::optional<std::string> note;
  int64_t archived = 0;
};

struct DealEntryValues {
  std::string deal;  // the deal's uuid (not looked at here: it may arrive after its entries)
  std::string kind;
  std::string date;  // YYYY-MM-DD
  double amount = 0;
  std::optional<std::string> wallet;  // a wallet's uuid; required unless the amount is 0
  std::optional<std::string> note;
};

// The reading rules (the page's writes, rows read back, rows pulled). Throw
// ValidationError naming the field and a code (base/errors.hpp). A term of
// another kind of deal is refused (conflict); one of the deal's kind left
// out takes its default or is refused (required).
DealValues deal_values(const Json& fields);
DealEntryValues deal_entry_values(const Json& fields);

// {"uuid", then every field by name}.
Json deal_object(const std::string& uuid, const DealValues& values);
Json deal_entry_object(const std::string& uuid, const DealEntryValues& values);

// {"deals": every live deal, open ones first, then by name; "unreadable",
// "unreadable_message"} as the other lists have them.
Json get_deals(const std::string& db_file);
// One stretch of a deal's live entries, oldest first: {"total", "entries",
// "unreadable", "unreadable_message"}; `limit` 1 to 1000 (default 100).
constexpr int64_t MAX_DEAL_ENTRIES_PAGE_LIMIT = 1000;
Json get_deal_entries(const std::string& db_file, const Json& deal, const Json& offset, const Json& limit);

// The writes commit once and throw on failure. A new entry's deal must be a
// live deal; a wallet a new entry names (or an edit puts in place of the
// stored one) must be open, as for the ledger's entries.
Json add_deal(const std::string& db_file, const Json& fields);  // the new deal
void update_deal(const std::string& db_file, const Json& uuid, const Json& fields);
// Deletes the deal and its live entries (tombstones that sync). Sessions'
// pieces naming it are left as they are: a piece of a deal this log does not
// hold counts as no deal.
void delete_deal(const std::string& db_file, const Json& uuid);
Json add_deal_entry(const std::string& db_file, const Json& fields);  // the new entry
void update_deal_entry(const std::string& db_file, const Json& uuid, const Json& fields);
void delete_deal_entry(const std::string& db_file, const Json& uuid);

// True when the log holds a live deal.
bool log_has_deals(Connection& conn);

}  // namespace varnio
