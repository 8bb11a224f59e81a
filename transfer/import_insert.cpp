#include "transfer/import_insert.hpp"

#include "base/calendar.hpp"
#include "store/db.hpp"
#include "store/logged_at.hpp"
#include "store/safety_copy.hpp"
#include "store/schema.hpp"
#include "transfer/import_wallets.hpp"

namespace varnio {

namespace {
// No record at all, deleted ones included.
bool log_is_empty(Connection& conn) {
  Statement any = conn.prepare("SELECT NOT EXISTS(SELECT 1 FROM sessions)");
  any.step();
  return any.int64(0) == 1;
}
}  // namespace

ImportCounts insert_records(const std::string& db_file, const RecordSource& next,
                            const std::function<void(const std::string&)>& nudge, const ImportOptions& options) {
  if (!options.dry_run) take_safety_copy(db_file, "import");

  ImportCounts counts;
  Connection conn = get_conn(db_file);
  // Written without the memory map the program reads its log through: a
  // bulk insert touches pages all over the growing file, and through the
  // map each would stay resident for the rest of the import.
  conn.exec("PRAGMA mmap_size=0");
  // Into an empty log the indexes are made after the rows, each sorted once:
  // placing a million random uuids one by one in an index costs more than the
  // rows themselves. The drop is part of the import's transaction, so a failed
  // import gets them back with everything else.
  const bool index_afterwards = !options.dry_run && log_is_empty(conn);
  if (index_afterwards) drop_session_indexes(conn);
  Statement insert = prepare_new_record_insert(conn);
  // Read before the first insert, so that only records already in the log count.
  LiveRecordIndex live(conn);
  WalletsByName wallets(conn, options.dry_run);
  RecordValues record;
  // Every record this import writes is logged at one instant, as imported,
  // unless the source (a copied database) says when it was logged there.
  const LoggedDetails logged_by_import = logged_now(system_now_ms(), LOGGED_IMPORTED);
  for (NextRow row; (row = next(record)) != NextRow::End;) {
    if (row == NextRow::Skipped) {
      ++counts.skipped;
      continue;
    }
    if (record.wallet) record.wallet = wallets.uuid_for(*record.wallet);
    // The look-ups of rows already in the log run in the import's one
    // transaction, opened by the first of them: outside one, SQLite takes and
    // drops its shared lock for each. It takes the write lock at once (a
    // dry run only reads), so that an insert after a look-up never meets a
    // write that came in between. Until then the file is not locked: a row
    // source reading a snapshot of this very file has made it first.
    if (live.size() && !conn.in_transaction()) conn.exec(options.dry_run ? "BEGIN" : "BEGIN IMMEDIATE");
    if (live.size() && live.contains(record)) {
      ++counts.duplicates;
      if (options.duplicates == Duplicates::Skip) continue;
    }
    if (!record.logged_at) static_cast<LoggedDetails&>(record) = logged_by_import;
    if (!options.dry_run) insert_new_record(insert, record);
    ++counts.imported;
  }
  counts.wallets_created = wallets.created();
  if (options.dry_run) return counts;  // the connection goes without a transaction to end
  if (index_afterwards) create_session_indexes(conn);
  conn.commit();
  if (counts.imported > 0 && nudge) nudge("import");
  return counts;
}

}  // namespace varnio
