#pragma once
// The versions of the synced records: every change of a row of a synced
// table (local_synced_tables()) keeps the content it replaced in the local
// table `record_versions`, so that an edit lost to another device, a record
// deleted by mistake or an edit regretted can be looked at and brought back.
//
// SQLite triggers keep the table, made from the tables' descriptions, so
// every write path keeps it: the page, the imports, sync, and an older
// version of the program that knows nothing of versions. The triggers use
// only built-in SQL, as such a program has none of this one's functions.
// Why a version was replaced is read from the one-row table
// `version_reason`, which a writer sets inside its transaction and clears
// before it commits (with_version_reason); without it the change itself
// tells: a deletion is "deleted", anything else "edited".
//
// A change that leaves every field and the deleted flag as they were (the
// push marking a record synced, a stamp rewritten) keeps no version.
// Versions are not synced (each device keeps what it saw), the local wipe
// clears them, and safety copies hold them as they hold the rest of the file.
#include <array>
#include <string_view>

#include "store/db.hpp"
#include "store/synced_tables.hpp"

namespace varnio {

// Why a version was replaced: its code in `record_versions.reason` and the
// player's words for it.
struct VersionReason {
  const char* code;
  const char* words;
};
namespace version_reason {
inline constexpr VersionReason EDITED = {"edited", "Edited here"};
inline constexpr VersionReason DELETED = {"deleted", "Deleted here"};
inline constexpr VersionReason SYNCED = {"synced", "Replaced by another device's version"};
inline constexpr VersionReason IMPORTED = {"imported", "Replaced by an import"};
inline constexpr VersionReason RESTORED = {"restored", "Replaced by a restored version"};
}  // namespace version_reason
inline constexpr std::array<VersionReason, 5> VERSION_REASONS = {
    version_reason::EDITED, version_reason::DELETED, version_reason::SYNCED, version_reason::IMPORTED,
    version_reason::RESTORED};
// The words of a reason code; the code itself when it is none of these.
std::string_view version_reason_words(std::string_view code);

// A version that is a lost edit: this device's edit, not yet on the
// server, replaced by another device's version (a condition on the
// versions table's columns).
inline constexpr const char* LOST_EDIT_CONDITION = "reason='synced' AND unpushed=1";

// The statements that make the versions table, its indexes and the reason
// table (run by init_db inside its transaction), and, for each synced table,
// its triggers: made again when the table's fields changed since they were
// made, so that a field added later is kept in every version after it.
void create_record_versions(Connection& conn);

// The id of the record_version_layouts row naming `table`'s fields as they
// are now, in order (made when there is none): a version's content is the
// JSON array of its fields in that order, and names its layout.
int64_t version_layout_id(Connection& conn, const LocalSyncedTable& table);

// The CREATE TRIGGER statements of one table, whose versions name `layout`:
// after an update, after a delete.
std::array<std::string, 2> version_trigger_statements(const LocalSyncedTable& table, int64_t layout);

// Sets the reason the changes of `conn`'s transaction replace versions for,
// until clear_version_reason. Both are writes of that transaction: a
// rollback takes the reason away with everything else, so no other
// connection ever sees it.
void set_version_reason(Connection& conn, const VersionReason& reason);
void clear_version_reason(Connection& conn);

// Runs `work` with the reason set, and clears it afterwards (a `work` that
// throws leaves the transaction to its caller's rollback).
template <typename Work>
void with_version_reason(Connection& conn, const VersionReason& reason, Work&& work) {
  set_version_reason(conn, reason);
  work();
  clear_version_reason(conn);
}

// Makes the deletions of `conn`'s transaction keep no versions, for the
// local wipe, which clears the versions with the records.
void set_wipe_reason(Connection& conn);

// The newest version id in the table, 0 for none: a writer reads it before
// its changes to tell which versions they kept.
int64_t newest_version_id(Connection& conn);

}  // namespace varnio
