#include "sync/synced_table.hpp"

#include <algorithm>

#include "store/ledger_tables.hpp"
#include "store/record_fields.hpp"
#include "store/schema.hpp"
#include "store/settings.hpp"
#include "sync/pulled_ledger_row.hpp"
#include "sync/pulled_row.hpp"

namespace varnio {

bool SyncedTable::is_required(const std::string& column) const {
  return std::find(required.begin(), required.end(), column) != required.end();
}

namespace {

SyncedTable describe_sessions() {
  SyncedTable table;
  table.server_table = "sessions";
  table.local_table = "sessions";
  for (const char* column : SYNC_COLUMNS) table.columns.emplace_back(column);
  for (const RecordField& field : RECORD_FIELDS)
    if (field.synced && field.required) table.required.emplace_back(field.name);
  table.row_problem = pulled_row_problem;
  table.received_at_key = setting_key::SYNC_RECEIVED_AT;
  table.pulled_at_key = setting_key::SYNC_PULLED_AT;
  table.resume_key = setting_key::SYNC_PULL_RESUME;
  return table;
}

template <size_t N>
SyncedTable describe_ledger_table(const char* name, const std::array<const char*, N>& fields,
                                  std::vector<std::string> required,
                                  std::optional<std::string> (*row_problem)(const Json&), const char* received_at_key,
                                  const char* resume_key) {
  SyncedTable table;
  table.server_table = name;
  table.local_table = name;
  for (const char* field : fields) table.columns.emplace_back(field);
  table.required = std::move(required);
  table.row_problem = row_problem;
  table.received_at_key = received_at_key;
  table.pulled_at_key = nullptr;
  table.resume_key = resume_key;
  return table;
}

}  // namespace

const SyncedTable& wallets_table() {
  static const SyncedTable table =
      describe_ledger_table("wallets", WALLET_FIELDS, {"name", "kind", "archived"}, pulled_wallet_problem,
                            setting_key::SYNC_WALLETS_RECEIVED_AT, setting_key::SYNC_WALLETS_PULL_RESUME);
  return table;
}

const SyncedTable& ledger_entries_table() {
  static const SyncedTable table =
      describe_ledger_table("ledger_entries", LEDGER_ENTRY_FIELDS, {"kind", "amount", "date", "wallet"},
                            pulled_ledger_entry_problem, setting_key::SYNC_LEDGER_ENTRIES_RECEIVED_AT,
                            setting_key::SYNC_LEDGER_ENTRIES_PULL_RESUME);
  return table;
}

const SyncedTable& sessions_table() {
  static const SyncedTable table = describe_sessions();
  return table;
}

const std::vector<const SyncedTable*>& synced_tables() {
  // Wallets before the entries that name them, though nothing depends on
  // the order: an entry whose wallet has not arrived yet counts as unassigned.
  static const std::vector<const SyncedTable*> tables = {&sessions_table(), &wallets_table(),
                                                         &ledger_entries_table()};
  return tables;
}

}  // namespace varnio
