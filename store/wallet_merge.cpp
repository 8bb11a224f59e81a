/*
 * Points the rows that name one wallet at another, then marks the first as deleted. Both arguments
 * are checked before the database is opened. The helpers read the matching row ids into vectors,
 * and the updates run over those lists with statements reset between rows. One commit at the end
 * covers entries, sessions, the wallet and the settings.
 */
#include "store/wallet_merge.hpp"

#include <optional>
#include <vector>

#include "base/errors.hpp"
#include "store/db.hpp"
#include "store/edit_stamp.hpp"
#include "store/settings.hpp"
#include "store/wallets.hpp"

namespace varnio {

namespace {

struct NamedEntry {
  int64_t id;
  std::string kind;
  std::string wallet;
  std::optional<std::string> to_wallet;
};

// An entry naming the wallet in both columns comes back once. The list is complete before the
// first update, so no query is being stepped while its rows change.
std::vector<NamedEntry> entries_naming(Connection& conn, const std::string& uuid) {
  Statement rows = conn.prepare(
      "SELECT id, kind, wallet, to_wallet FROM ledger_entries WHERE deleted=0 AND (wallet=?1 OR to_wallet=?1)");
  rows.bind(1, uuid);
  std::vector<NamedEntry> entries;
  while (rows.step()) entries.push_back({rows.int64(0), rows.text(1), rows.text(2), rows.opt_text(3)});
  return entries;
}

std::vector<int64_t> sessions_naming(Connection& conn, const std::string& uuid) {
  Statement rows = conn.prepare("SELECT id FROM sessions WHERE deleted=0 AND wallet=?");
  rows.bind(1, uuid);
  std::vector<int64_t> ids;
  while (rows.step()) ids.push_back(rows.int64(0));
  return ids;
}

// An unset setting equals no uuid, so it stays unset.
void move_setting(Connection& conn, const char* key, const std::string& from, const std::string& into) {
  if (read_setting(conn, key) == from) write_setting(conn, key, into);
}

}  // namespace

MergedWallets merge_wallets(const std::string& db_file, const Json& from_arg, const Json& into_arg) {
  const std::string from = read_wallet_uuid(from_arg, "The wallet to merge");
  const std::string into = read_wallet_uuid(into_arg, "The wallet to merge into");
  if (from == into) throw ValidationError("A wallet cannot be merged into itself.");
  Connection conn = get_conn(db_file);
  const int64_t from_id = live_wallet_id(conn, from);
  check_wallet_open(conn, into);

  MergedWallets merged;
  Statement move_entry = conn.prepare("UPDATE ledger_entries SET wallet=?, to_wallet=?, updated_at=? WHERE id=?");
  Statement drop_entry = conn.prepare("UPDATE ledger_entries SET deleted=1, updated_at=? WHERE id=?");
  for (NamedEntry& entry : entries_naming(conn, from)) {
    // Merging A into B turns a transfer A to C into B to C, and a transfer A to B into B to B,
    // which is dropped below.
    if (entry.wallet == from) entry.wallet = into;
    if (entry.to_wallet == from) entry.to_wallet = into;
    const std::string stamp = edit_stamp_of(conn, "ledger_entries", entry.id);
    if (entry.kind == "transfer" && entry.to_wallet == entry.wallet) {
      // The dropped row keeps its old wallet columns; as a deleted row it does not make
      // restore_named_wallets bring the merged wallet back.
      drop_entry.reset();
      drop_entry.bind(1, stamp).bind(2, entry.id).run();
      ++merged.transfers_dropped;
      continue;
    }
    move_entry.reset();
    move_entry.bind(1, entry.wallet).bind(2, entry.to_wallet).bind(3, stamp).bind(4, entry.id).run();
    ++merged.entries;
  }
  Statement move_session = conn.prepare("UPDATE sessions SET wallet=?, updated_at=? WHERE id=?");
  for (int64_t id : sessions_naming(conn, from)) {
    move_session.reset();
    move_session.bind(1, into).bind(2, edit_stamp_of(conn, "sessions", id)).bind(3, id).run();
    ++merged.sessions;
  }
  // Only the wallet's own row is left to delete: a live row still naming it would get it restored
  // by restore_named_wallets.
  conn.prepare("UPDATE wallets SET deleted=1, updated_at=? WHERE id=?")
      .bind(1, edit_stamp_of(conn, "wallets", from_id))
      .bind(2, from_id)
      .run();
  move_setting(conn, setting_key::DEFAULT_WALLET, from, into);
  move_setting(conn, setting_key::LAST_SESSION_WALLET, from, into);
  conn.commit();
  return merged;
}

}  // namespace varnio
