#pragma once
// The tables of the log that sync keeps in step with the server, each
// described once by its name and its fields. The fields are rows of the
// record-field type (store/record_fields.hpp), in table order, which is also
// the order of the server's columns and the order the tie rule compares
// them in (sync/tie_rule.hpp). Every table has the same bookkeeping beside
// its fields: id, then uuid, updated_at, deleted and synced_at
// (SYNC_BOOKKEEPING in store/schema.hpp).
//
// The sync engine's description of a table (sync/synced_table.hpp) is made
// from this one, so the list below is the one list of synced tables: the
// wipe, the pull, the apply, the push and the cycle all walk it.
#include <span>
#include <string>

#include "store/record_fields.hpp"

namespace varnio {

// A DEFAULT clause of a field's column ("archived INTEGER NOT NULL DEFAULT 0").
struct ColumnDefault {
  const char* column;
  const char* value;  // SQL text
};

struct LocalSyncedTable {
  const char* name;  // the local table, and the server's of the same name
  std::span<const RecordField> fields;
  // The DEFAULT clauses of the table's CREATE statement, for the tables whose
  // statement is made from the fields (the ledger's, store/ledger_tables.cpp).
  std::span<const ColumnDefault> defaults = {};
};

// The session records: the first synced table. Its CREATE statement and
// upgrade are in store/schema.cpp (its columns joined in several versions).
inline constexpr LocalSyncedTable SESSIONS_TABLE = {"sessions", RECORD_FIELDS};

// Every synced table, in the order a sync cycle pulls and pushes them.
std::span<const LocalSyncedTable* const> local_synced_tables();

// "name,kind,currency": the names of the table's fields (its columns beside
// the bookkeeping) in table order, joined by `separator`, each followed by
// `suffix` ("=?" makes the SET list of an UPDATE).
std::string field_list(const LocalSyncedTable& table, const char* suffix = "", const char* separator = ",");

// A field's column definition in a CREATE TABLE statement:
// "name TYPE[ NOT NULL][ DEFAULT value]".
std::string column_definition(const RecordField& field, std::span<const ColumnDefault> defaults = {});

}  // namespace varnio
