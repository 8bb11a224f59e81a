#pragma once
#include <string>

namespace varnio {

// Erases the local log: takes a "wipe" safety copy (whether or not that works),
// then deletes every row of each synced table (local_synced_tables(): the
// sessions and the ledger's wallets and entries), of `settings`, of
// `sync_refusals` and of the records' versions in one transaction.
// Hard deletes: nothing about the rows is sent anywhere, and the id sequence
// goes on where it was. Throws the engine's error when the deletes or the
// commit fail; nothing is changed then. Never nudges the sync engine.
void wipe_local(const std::string& db_file);

}  // namespace varnio
