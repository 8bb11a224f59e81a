#pragma once
// The insert step of the three imports (database file, own CSV, mapped CSV):
// an "import" safety copy, then every record a source hands over inserted as
// a new session record in one transaction with one commit, and a nudge of the
// sync engine after a commit that stored at least one.
#include <cstdint>
#include <functional>
#include <string>

#include "store/records.hpp"
#include "transfer/import_duplicates.hpp"

namespace varnio {

// What a completed import reports.
struct ImportCounts {
  int64_t imported = 0;
  int64_t skipped = 0;     // rows left out as invalid
  int64_t duplicates = 0;  // valid rows already in the log, stored or not as the options say
  int64_t wallets_created = 0;  // wallets the records named by a name the log had no wallet of
};

struct ImportOptions {
  Duplicates duplicates = Duplicates::Skip;
  // Counts what the import would do and writes nothing: no safety copy, no
  // insert, no nudge. The page asks this before the player chooses.
  bool dry_run = false;
};

// What a source made of its next row.
enum class NextRow { End, Record, Skipped };

// Fills `record` and answers Record, answers Skipped for a row that is not
// stored, or End after the last row. `record` is the same object on every
// call. A source must let go of any lock on its file by the time it answers
// End: the insert commits only after that.
using RecordSource = std::function<NextRow(RecordValues& record)>;

// Takes the safety copy, inserts what `next` hands over and calls
// `nudge("import")` after the commit when at least one record went in.
// A record's wallet is given by its name (import_wallets.hpp) and stored as
// the uuid of the log's wallet of that name, made when there is none.
// A record equal on every field to one of the log's live records before the
// import counts as a duplicate and, unless the options say to import them,
// is left out. Whatever fails after the safety copy (the engine, or a throw
// from `next`) propagates and leaves nothing of the import behind.
ImportCounts insert_records(const std::string& db_file, const RecordSource& next,
                            const std::function<void(const std::string&)>& nudge,
                            const ImportOptions& options = {});

}  // namespace varnio
