#include "sync/synced_table.hpp"

#include <algorithm>

#include "store/record_fields.hpp"
#include "store/schema.hpp"
#include "store/settings.hpp"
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
  return table;
}

}  // namespace

const SyncedTable& sessions_table() {
  static const SyncedTable table = describe_sessions();
  return table;
}

const std::vector<const SyncedTable*>& synced_tables() {
  static const std::vector<const SyncedTable*> tables = {&sessions_table()};
  return tables;
}

}  // namespace varnio
