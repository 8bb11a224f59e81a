#pragma once
// CSV files laid out by other programs and spreadsheets: a preview that
// suggests how to read them, and the import by an (edited) plan.
#include <functional>
#include <string>

#include "base/json.hpp"
#include "transfer/import_insert.hpp"

namespace varnio {

// Never writes. Reads the whole file and answers
//   {"delimiter", "header", "rows" (the first 20, cells cut to 200 characters),
//    "row_count", "own_layout" (the own-layout import, import_from_csv, reads the header as it is),
//    "plan" (`plan` when given, else the suggested one), "date_order_ambiguous",
//    "type_values" (distinct texts of the type column, at most 50, each
//      {"value", "type", "rows", "known"}: the type the plan gives it ("" for
//      none), the rows that hold it, and whether it is a word for cash or
//      tournament or names a tournament),
//    "plan_error" (null, or why the plan cannot run),
//    "would_import", "would_skip", "skipped_rows" (the first 20 {row, reason}),
//    "records" (for each of the first 20 rows its record, or {"skipped": reason}),
//    "duplicates" (of the rows that would import, those already in the log
//      at `db_file`; 0 when no log is named),
//    "dollar_question" (only when rows were refused because a "$" alone
//      could be any dollar: {"choices": [{"code", "name"}]}, answered by the
//      plan's "dollar")}.
// Currencies written in amounts are read while the log at `db_file` has a
// player's currency (transfer/mapped_rows.hpp).
// Row numbers count the header as row 1, as a spreadsheet shows them.
// Throws when the file cannot be read or is not text, and when `plan` is
// neither null nor an object ("The import plan must be an object.").
Json preview_csv(const std::string& path, const Json& plan, const std::string& db_file = {});

// Checks the plan against the file before anything is written, takes an
// "import" safety copy, inserts every row the plan reads in one transaction,
// and calls nudge("import") after the commit when a row went in. Answers
// {"ok": true, "imported", "skipped", "skipped_rows", "duplicates"} or
// {"ok": false, "error"}.
Json import_csv_mapped(const std::string& db_file, const std::string& path, const Json& plan,
                       const std::function<void(const std::string&)>& nudge, const ImportOptions& options = {});

}  // namespace varnio
