#pragma once
// What the sync engine needs to know about one table it keeps in step: the
// server's table and the local one, the fields that travel (in the order the
// tie rule compares them), which of them the local table declares NOT NULL,
// the reading rules a server row must pass before it is applied, and the
// settings that hold the table's own watermarks. The pull, the apply and the
// push are written once against this description and run once per table.
//
// Each is made from the store's description of the table
// (store/synced_tables.hpp: its name and field rows), in the order of
// local_synced_tables(); this file adds what only sync knows of it.
//
// Every synced table has the same bookkeeping beside its fields: uuid,
// updated_at, deleted and synced_at locally; user_id and received_at on the
// server.
#include <optional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "store/synced_tables.hpp"

namespace varnio {

struct SyncedTable {
  const LocalSyncedTable* local = nullptr;  // the store's description it is made from
  std::string server_table;
  std::string local_table;
  // The synced fields, in the tie rule's order (the server's column order).
  std::vector<std::string> columns;
  // The fields among `columns` that must not be null locally.
  std::vector<std::string> required;
  // The fields among `columns` that are set once (store/logged_at.hpp): the
  // server keeps what it holds of them.
  std::vector<std::string> set_once;
  // Why a server row cannot be applied, in words for the user; nullopt when
  // it can. Called with the whole row as the server sent it.
  std::optional<std::string> (*row_problem)(const Json& row);
  // The setting holding the pull's watermark (newest received_at seen).
  const char* received_at_key;
  // The setting holding the newest updated_at pulled, or nullptr. Only the
  // sessions keep it, for older versions of the program that pull by it.
  const char* pulled_at_key;
  // The setting holding where a pull stopped at its page limit goes on.
  const char* resume_key;
  // The table joined the server's schema after its first version: a project
  // whose schema predates it (the data API answers 404 PGRST205) still syncs
  // the other tables, and the cycle names this one in `missing_tables`. A
  // table of the first version missing on the server fails the cycle.
  bool optional_on_server;

  bool is_required(const std::string& column) const;
  bool is_set_once(const std::string& column) const;
};

// The session records: the first synced table.
const SyncedTable& sessions_table();
// The ledger's wallets and entries.
const SyncedTable& wallets_table();
const SyncedTable& ledger_entries_table();
// The rates of exchange.
const SyncedTable& rates_table();
// The deals and their entries.
const SyncedTable& deals_table();
const SyncedTable& deal_entries_table();

// Every synced table, in the order a cycle pulls and pushes them: one for
// each of local_synced_tables(), in its order.
const std::vector<const SyncedTable*>& synced_tables();

}  // namespace varnio
