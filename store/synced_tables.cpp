#include "store/synced_tables.hpp"

#include <array>

#include "store/ledger_tables.hpp"

namespace varnio {

std::span<const LocalSyncedTable* const> local_synced_tables() {
  // Wallets before the entries that name them, though nothing depends on
  // the order: an entry whose wallet has not arrived yet counts as unassigned.
  static constexpr std::array<const LocalSyncedTable*, 3> TABLES = {&SESSIONS_TABLE, &WALLETS_TABLE,
                                                                    &LEDGER_ENTRIES_TABLE};
  return TABLES;
}

std::string field_list(const LocalSyncedTable& table, const char* suffix, const char* separator) {
  std::string list;
  for (const RecordField& field : table.fields) {
    if (!list.empty()) list += separator;
    list += std::string(field.name) + suffix;
  }
  return list;
}

std::string column_definition(const RecordField& field, std::span<const ColumnDefault> defaults) {
  std::string definition = std::string(field.name) + " " + sql_type(field.stored_as) + (field.required ? " NOT NULL" : "");
  for (const ColumnDefault& fallback : defaults)
    if (std::string_view(fallback.column) == field.name) definition += std::string(" DEFAULT ") + fallback.value;
  return definition;
}

}  // namespace varnio
