#pragma once
// The order that decides between two versions of a record with the same
// updated_at. Every device and the server apply the same order, so all of
// them end with the same version whichever arrives first:
//   - a deleted version beats a live one;
//   - otherwise the synced fields are compared in table order (for the
//     sessions: type, buy_in, cash_out, location, date, hours, big_blind,
//     field_size, game, start_time, expenses, notes, small_blind, straddle,
//     finish_position, entries, addons, bounties, tags, wallet, then the fields that
//     join later) and the first that differs decides;
//   - null is lower than any value, texts compare by their UTF-8 bytes,
//     numbers numerically; the greater version wins.
// Versions with equal contents are equal: neither side changes anything.
#include "base/json.hpp"
#include "sync/synced_table.hpp"

namespace varnio {

// <0 when `a` loses to `b`, 0 when their contents are equal, >0 when `a`
// wins. Both are record objects with the synced fields and `deleted` (a
// boolean, or 0/1 as the local table holds it).
// The fields compared are those of `table` (the sessions when not named).
int tie_order(const Json& a, const Json& b, const SyncedTable& table = sessions_table());

}  // namespace varnio
