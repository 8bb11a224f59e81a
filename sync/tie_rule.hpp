#pragma once
// The order that decides between two versions of a record with the same
// updated_at. Every device and the server apply the same order, so all of
// them end with the same version whichever arrives first:
//   - a deleted version beats a live one;
//   - otherwise the synced fields are compared in table order, the order of
//     the table's field rows (store/synced_tables.hpp, store/record_fields.hpp,
//     store/ledger_tables.hpp), and the first that differs decides;
//   - null is lower than any value, texts compare by their UTF-8 bytes,
//     numbers numerically; the greater version wins.
// Versions with equal contents are equal: neither side changes anything.
// supabase/tests/data/synced_tables.sql lists each table's order for the
// server's tests (docs/sync-cycle.md points to it); tests/sync/
// tie_order_lists_test.cpp checks it and the fake backend's own lists
// against the descriptions.
#include "base/json.hpp"
#include "sync/synced_table.hpp"

namespace varnio {

// <0 when `a` loses to `b`, 0 when their contents are equal, >0 when `a`
// wins. Both are record objects with the synced fields and `deleted` (a
// boolean, or 0/1 as the local table holds it).
// The fields compared are those of `table` (the sessions when not named).
int tie_order(const Json& a, const Json& b, const SyncedTable& table = sessions_table());

}  // namespace varnio
