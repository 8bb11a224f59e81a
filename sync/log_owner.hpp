#pragma once
// The owner guard: a log that has held one account's synced records never
// takes another account's, and a server deletion wipes it only when it is
// the deleting account's. The owner is the `sync_user_id` setting, written by
// the first sync write of an account's records.
#include <string>

#include "store/db.hpp"

namespace varnio {

// True when the log already belongs to an account other than `user_id`.
// A log that nobody owns yet belongs to no other account. Reads inside the
// caller's connection and transaction; an engine error reaches the caller.
bool log_owned_by_another(Connection& conn, const std::string& user_id);

// Records `user_id` as the log's owner inside the caller's transaction.
void record_log_owner(Connection& conn, const std::string& user_id);

}  // namespace varnio
