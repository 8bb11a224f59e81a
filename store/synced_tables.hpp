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

#include "base/json.hpp"
#include "store/db.hpp"
#include "store/record_fields.hpp"

namespace varnio {

// A DEFAULT clause of a field's column ("archived INTEGER NOT NULL DEFAULT 0").
struct ColumnDefault {
  const char* column;
  const char* value;  // SQL text
};

// An index beside the uuid's, by name and indexed columns.
struct TableIndex {
  const char* name;
  const char* columns;
};

struct LocalSyncedTable {
  const char* name;  // the local table, and the server's of the same name
  std::span<const RecordField> fields;
  // The DEFAULT clauses of the table's CREATE statement.
  std::span<const ColumnDefault> defaults = {};
  // Its indexes beside idx_<name>_uuid.
  std::span<const TableIndex> indexes = {};
  // False for a table whose CREATE statement and upgrade are written
  // elsewhere: the sessions' (store/schema.cpp), whose columns joined in
  // several versions. Every later table is made whole from its description.
  bool created_from_fields = true;
};

// The session records: the first synced table.
inline constexpr LocalSyncedTable SESSIONS_TABLE = {"sessions", RECORD_FIELDS, {}, {}, false};

// Every synced table, in the order a sync cycle pulls and pushes them.
std::span<const LocalSyncedTable* const> local_synced_tables();

// "name,kind,currency": the names of the table's fields (its columns beside
// the bookkeeping) in table order, joined by `separator`, each followed by
// `suffix` ("=?" makes the SET list of an UPDATE).
std::string field_list(const LocalSyncedTable& table, const char* suffix = "", const char* separator = ",");

// The fields of a row read with "SELECT ..., field_list(table), ...": a
// member per field, from column `first` on, as the reading rules take them.
Json row_fields(const Statement& row, int first, const LocalSyncedTable& table);

// The CREATE TABLE statement of a table made from its description: id, the
// fields with their types, NOT NULL and defaults, then the bookkeeping.
std::string create_table_statement(const LocalSyncedTable& table);
// Creates every table of local_synced_tables() made from its description,
// with its indexes, when the file lacks them (an older file keeps everything
// it holds). Runs inside init_db's transaction.
void create_synced_tables(Connection& conn);

// A field's column definition in a CREATE TABLE statement:
// "name TYPE[ NOT NULL][ DEFAULT value]".
std::string column_definition(const RecordField& field, std::span<const ColumnDefault> defaults = {});

}  // namespace varnio
