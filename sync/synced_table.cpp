#include "sync/synced_table.hpp"

#include <algorithm>
#include <stdexcept>

#include "store/deal_tables.hpp"
#include "store/ledger_tables.hpp"
#include "store/rates_table.hpp"
#include "store/settings.hpp"
#include "sync/pulled_deal_row.hpp"
#include "sync/pulled_ledger_row.hpp"
#include "sync/pulled_session_row.hpp"

namespace varnio {

bool SyncedTable::is_required(const std::string& column) const {
  return std::find(required.begin(), required.end(), column) != required.end();
}

bool SyncedTable::is_set_once(const std::string& column) const {
  return std::find(set_once.begin(), set_once.end(), column) != set_once.end();
}

namespace {

// What sync adds to the store's description of a table.
struct SyncPart {
  const LocalSyncedTable* local;
  std::optional<std::string> (*row_problem)(const Json& row);
  const char* received_at_key;
  const char* pulled_at_key;
  const char* resume_key;
  bool optional_on_server;
};

const SyncPart SYNC_PARTS[] = {
    {&SESSIONS_TABLE, pulled_row_problem, setting_key::SYNC_RECEIVED_AT, setting_key::SYNC_PULLED_AT,
     setting_key::SYNC_PULL_RESUME, false},
    {&WALLETS_TABLE, pulled_wallet_problem, setting_key::SYNC_WALLETS_RECEIVED_AT, nullptr,
     setting_key::SYNC_WALLETS_PULL_RESUME, true},
    {&LEDGER_ENTRIES_TABLE, pulled_ledger_entry_problem, setting_key::SYNC_LEDGER_ENTRIES_RECEIVED_AT, nullptr,
     setting_key::SYNC_LEDGER_ENTRIES_PULL_RESUME, true},
    {&RATES_TABLE, pulled_rate_problem, setting_key::SYNC_RATES_RECEIVED_AT, nullptr, setting_key::SYNC_RATES_PULL_RESUME,
     true},
    {&DEALS_TABLE, pulled_deal_problem, setting_key::SYNC_DEALS_RECEIVED_AT, nullptr, setting_key::SYNC_DEALS_PULL_RESUME,
     true},
    {&DEAL_ENTRIES_TABLE, pulled_deal_entry_problem, setting_key::SYNC_DEAL_ENTRIES_RECEIVED_AT, nullptr,
     setting_key::SYNC_DEAL_ENTRIES_PULL_RESUME, true},
};

SyncedTable describe(const LocalSyncedTable& local) {
  const SyncPart* part = nullptr;
  for (const SyncPart& candidate : SYNC_PARTS)
    if (candidate.local == &local) part = &candidate;
  // A table added to the store's list without its part here: every sync
  // test fails at once, instead of the table being left out of the cycle.
  if (!part) throw std::logic_error(std::string("the synced table ") + local.name + " has no sync description");
  SyncedTable table;
  table.local = &local;
  table.server_table = local.name;
  table.local_table = local.name;
  for (const RecordField& field : local.fields) {
    if (!field.synced) continue;
    table.columns.emplace_back(field.name);
    if (field.required) table.required.emplace_back(field.name);
    if (field.set_once) table.set_once.emplace_back(field.name);
  }
  table.row_problem = part->row_problem;
  table.received_at_key = part->received_at_key;
  table.pulled_at_key = part->pulled_at_key;
  table.resume_key = part->resume_key;
  table.optional_on_server = part->optional_on_server;
  return table;
}

const std::vector<SyncedTable>& descriptions() {
  static const std::vector<SyncedTable> tables = [] {
    std::vector<SyncedTable> made;
    for (const LocalSyncedTable* local : local_synced_tables()) made.push_back(describe(*local));
    return made;
  }();
  return tables;
}

const SyncedTable& described(const LocalSyncedTable& local) {
  for (const SyncedTable& table : descriptions())
    if (table.local == &local) return table;
  throw std::logic_error(std::string("the table ") + local.name + " is not among the synced tables");
}

}  // namespace

const SyncedTable& sessions_table() { return described(SESSIONS_TABLE); }
const SyncedTable& wallets_table() { return described(WALLETS_TABLE); }
const SyncedTable& ledger_entries_table() { return described(LEDGER_ENTRIES_TABLE); }
const SyncedTable& rates_table() { return described(RATES_TABLE); }
const SyncedTable& deals_table() { return described(DEALS_TABLE); }
const SyncedTable& deal_entries_table() { return described(DEAL_ENTRIES_TABLE); }

const std::vector<const SyncedTable*>& synced_tables() {
  static const std::vector<const SyncedTable*> tables = [] {
    std::vector<const SyncedTable*> listed;
    for (const SyncedTable& table : descriptions()) listed.push_back(&table);
    return listed;
  }();
  return tables;
}

}  // namespace varnio
