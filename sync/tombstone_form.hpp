#pragma once
// The form in which a deletion travels when the deleted record's own fields
// would be refused by the server.
#include <optional>

#include "base/json.hpp"
#include "sync/synced_table.hpp"

namespace varnio {

// A deleted record (as the push sends it) whose fields fail the table's
// reading rules (the same limits as the server's checks: a 70 MB note kept
// from an older version, a type too long from an old import) would be
// refused for ever, and the deletion would never reach another device. Its
// tombstone form passes them: the fields that may be empty are emptied
// (null), a text that must be given is cut to its first few characters, and
// where a rule needs one of the emptied fields after all (a transfer's second
// wallet, an adjustment's note) that one field comes back, as it was or cut.
// nullopt when `record` is not deleted, already passes, or no such form
// passes (it then goes as it is and its refusal is reported).
//
// A tombstone's fields are never shown or counted, so nothing a player sees
// changes; every version of the program takes such a row as any deletion.
std::optional<Json> tombstone_form(const Json& record, const SyncedTable& table);

}  // namespace varnio
