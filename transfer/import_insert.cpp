#include "transfer/import_insert.hpp"

#include "store/db.hpp"
#include "store/safety_copy.hpp"

namespace varnio {

ImportCounts insert_records(const std::string& db_file, const RecordSource& next,
                            const std::function<void(const std::string&)>& nudge) {
  _safety_copy(db_file, "import");

  ImportCounts counts;
  Connection conn = get_conn(db_file);
  Statement insert = prepare_new_record_insert(conn);
  RecordValues record;
  for (NextRow row; (row = next(record)) != NextRow::End;) {
    if (row == NextRow::Skipped) {
      ++counts.skipped;
      continue;
    }
    insert_new_record(insert, record);
    ++counts.imported;
  }
  conn.commit();
  if (counts.imported > 0 && nudge) nudge("import");
  return counts;
}

}  // namespace varnio
