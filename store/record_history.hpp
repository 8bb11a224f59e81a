#pragma once
// What the page reads and does with the records' versions
// (store/record_versions.hpp): a record's history, the records deleted
// lately, bringing a version back, and the edits of this device that a
// sync replaced before they reached the server.
#include <cstdint>
#include <optional>
#include <string>

#include "base/json.hpp"
#include "store/db.hpp"
#include "store/synced_tables.hpp"

namespace varnio {

// A version's stored content (record_versions.content) with a member for
// every field of `table`, in table order (a field the version lacks is
// null). The content is a JSON array named by its layout's field list
// (`layout`, record_version_layouts.fields), or, in a version kept before
// the layouts (`layout` null), a JSON object of the fields.
Json version_fields(const LocalSyncedTable& table, const std::string& content, const std::optional<std::string>& layout);

// The most versions one history answer lists (the newest of them).
constexpr int64_t MAX_HISTORY_VERSIONS = 1000;

// {"table", "uuid", "current": {"fields", "deleted", "updated_at"} or null
// when the log no longer holds the record, "total": its versions,
// "versions": at most `limit` (default 100) of them, newest first, each
// {"version": its id, "fields", "deleted", "updated_at", "replaced_at",
// "reason": code, "reason_text": the player's words, "lost_edit": an edit of
// this device, not yet on the server, that another device's version
// replaced, "changes": what the change that replaced it changed, field by
// field: [{"field", "label", "before", "after"}], the deleted flag as the
// field "deleted"}. Fails with ValidationError for a table that is not a
// synced one or a limit out of 1..MAX_HISTORY_VERSIONS.
Json get_record_history(const std::string& db_file, const Json& table, const Json& uuid, const Json& limit = nullptr);

// The records deleted (here or on another device) that are still deleted,
// latest deletion first, across the synced tables or those of `tables` (a
// list of table names; null for all): {"total", "records": at most `limit`
// (default 50, at most 1000) from `offset` on, each {"version": the last
// version before the deletion, "table", "uuid", "fields": that version's,
// "deleted_at", "reason", "reason_text"}}.
Json get_recently_deleted(const std::string& db_file, const Json& tables, const Json& offset, const Json& limit);

// Writes version `version` back as a new edit of its record: its fields and
// deleted flag, stamped as an edit is (store/edit_stamp.hpp), so that it
// syncs and beats every version it replaced. A record the log no longer
// holds is inserted under its uuid; a deleted wallet the restored record
// names comes back with it. {"table", "uuid", "deleted"}. Commits once.
Json restore_version(const std::string& db_file, const Json& version);

// How many versions after `after_version` are lost edits (see "lost_edit").
int64_t lost_edits_after(Connection& conn, int64_t after_version);

// The lost edits of the last LOST_EDITS_SHOWN_DAYS whose record has not been
// edited or restored here since: {"lost_edits": count, "lost_edits_message":
// words, "lost_edit_records": [{"table", "uuid"}], at most 20}, or {} when
// there are none (the sync status then reads as it did before versions).
constexpr int LOST_EDITS_SHOWN_DAYS = 7;
Json lost_edits_status(Connection& conn);

// "1 of your edits lost to a newer edit from another device — see its history".
std::string lost_edits_message(int64_t count);

}  // namespace varnio
