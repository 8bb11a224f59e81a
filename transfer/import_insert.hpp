#pragma once
// The insert step of the three imports (database file, own CSV, mapped CSV):
// an "import" safety copy, then every record a source hands over inserted as
// a new session record in one transaction with one commit, and a nudge of the
// sync engine after a commit that stored at least one.
#include <cstdint>
#include <functional>
#include <string>

#include "store/records.hpp"

namespace varnio {

// What a completed import reports.
struct ImportCounts {
  int64_t imported = 0;
  int64_t skipped = 0;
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
// Whatever fails after the safety copy (the engine, or a throw from `next`)
// propagates and leaves nothing of the import behind.
ImportCounts insert_records(const std::string& db_file, const RecordSource& next,
                            const std::function<void(const std::string&)>& nudge);

}  // namespace varnio
