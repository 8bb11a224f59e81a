// Bridge operations that move records in and out: the local wipe, the two
// imports and the CSV export, with the file choice through FileDialogs.
#include "api/api.hpp"
#include "api/file_dialogs.hpp"
#include "api/operations.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"
#include "transfer/csv_export.hpp"
#include "transfer/import_csv.hpp"
#include "transfer/import_db.hpp"
#include "transfer/import_mapped.hpp"
#include "transfer/ledger_csv.hpp"
#include "store/records.hpp"
#include "store/wipe.hpp"

namespace varnio {

namespace {

constexpr const char* DEFAULT_EXPORT_NAME = "varnio_sessions.csv";

std::vector<std::string> import_filters(bool csv) {
  return csv ? std::vector<std::string>{"CSV file (*.csv)", "All files (*.*)"}
             : std::vector<std::string>{"SQLite database (*.db;*.sqlite;*.sqlite3)", "All files (*.*)"};
}

const std::string& path_argument(const Json& path) {
  if (!path.is_string()) throw ValidationError("The path must be text.");
  return path.get_ref<const std::string&>();
}

// The trailing choice of the imports: null (an older page), "skip" or "import".
Duplicates duplicates_choice(const Json& choice) {
  if (choice.is_null() || choice == "skip") return Duplicates::Skip;
  if (choice == "import") return Duplicates::Import;
  throw ValidationError("The choice for rows already in the log must be \"skip\" or \"import\".");
}

ImportOptions import_options(const Json& choice) { return {duplicates_choice(choice), false}; }

// What an import of the file would do, written nowhere: every valid row
// counted in "imported", the ones already in the log also in "duplicates".
Json dry_run(const ApiContext& ctx, bool csv, const std::string& path) {
  const ImportOptions count_only{Duplicates::Import, true};
  return csv ? import_from_csv(ctx.db_file, path, nullptr, count_only)
             : import_from_db(ctx.db_file, path, nullptr, {}, count_only);
}

std::string suggested_name(const Json& name) {
  if (!is_given(name)) return DEFAULT_EXPORT_NAME;
  if (!name.is_string()) throw ValidationError("The proposed file name must be text.");
  return name.get<std::string>();
}

}  // namespace

void register_transfer_operations(Api& api) {
  const ApiContext& ctx = api.context();
  using OnFailure = Api::OnFailure;
  auto nudge = [&ctx](const std::string& reason) { ctx.nudge_sync(reason); };

  // Never nudges: the wipe is local only.
  api.add("wipe_local", OnFailure::ErrorResult, {}, [&ctx](const Json&) {
    wipe_local(ctx.db_file);
    return ok_result();
  });

  api.add("import_data", OnFailure::ErrorResult, {"kind", "duplicates"}, [&ctx, nudge](const Json& a) {
    bool csv = a[0].is_string() && a[0] == "csv";
    const ImportOptions options = import_options(a[1]);
    if (!ctx.dialogs) return error_result(NO_FILE_DIALOG);
    auto path = chosen_path(ctx.dialogs->open_file(import_filters(csv)));
    if (!path) return cancelled_result();
    return csv ? import_from_csv(ctx.db_file, *path, nudge, options)
               : import_from_db(ctx.db_file, *path, nudge, {}, options);
  });

  api.add("import_from_db", OnFailure::ErrorResult, {"path", "duplicates"}, [&ctx, nudge](const Json& a) {
    return import_from_db(ctx.db_file, path_argument(a[0]), nudge, {}, import_options(a[1]));
  });
  api.add("import_from_csv", OnFailure::ErrorResult, {"path", "duplicates"}, [&ctx, nudge](const Json& a) {
    return import_from_csv(ctx.db_file, path_argument(a[0]), nudge, import_options(a[1]));
  });
  // The counts of import_from_csv ("csv") or import_from_db (any other kind)
  // for the file, without importing: the page asks it to say how many rows
  // are already in the log before the player chooses.
  api.add("preview_import", OnFailure::ErrorResult, {"kind", "path"}, [&ctx](const Json& a) {
    return dry_run(ctx, a[0].is_string() && a[0] == "csv", path_argument(a[1]));
  });

  // The Open dialog alone, for a preview before anything is imported.
  api.add("choose_import_file", OnFailure::ErrorResult, {"kind"}, [&ctx](const Json& a) {
    bool csv = a[0].is_string() && a[0] == "csv";
    if (!ctx.dialogs) return error_result(NO_FILE_DIALOG);
    auto path = chosen_path(ctx.dialogs->open_file(import_filters(csv)));
    if (!path) return cancelled_result();
    return ok_result({{"path", *path}});
  });
  // A CSV file in another layout: what it holds and how a plan reads it ...
  api.add("preview_csv", OnFailure::FailCall, {"path", "plan"}, [&ctx](const Json& a) {
    return preview_csv(path_argument(a[0]), a[1], ctx.db_file);
  });
  // ... and the import by that plan.
  api.add("import_csv_mapped", OnFailure::ErrorResult, {"path", "plan", "duplicates"}, [&ctx, nudge](const Json& a) {
    return import_csv_mapped(ctx.db_file, path_argument(a[0]), a[1], nudge, import_options(a[2]));
  });


  // Writes the filtered records as CSV where the user chose, straight from
  // the database: the page only names the filter.
  api.add("export_sessions_csv", OnFailure::ErrorResult, {"filters", "file_name"}, [&ctx](const Json& a) {
    build_filter(a[0]);  // a bad filter fails before any dialog shows
    std::string suggested = suggested_name(a[1]);
    if (!ctx.dialogs) return error_result(NO_FILE_DIALOG);
    auto chosen = chosen_path(ctx.dialogs->save_file(suggested, {"CSV file (*.csv)", "All files (*.*)"}));
    if (!chosen) return cancelled_result();
    std::string path = with_csv_extension(*chosen);
    int64_t count = write_sessions_csv(ctx.db_file, a[0], path);
    return ok_result({{"path", path}, {"count", count}});
  });

  // The ledger in a CSV file of its own (transfer/ledger_csv.hpp).
  api.add("export_ledger_csv", OnFailure::ErrorResult, {"file_name"}, [&ctx](const Json& a) {
    std::string suggested = is_given(a[0]) ? suggested_name(a[0]) : "varnio_ledger.csv";
    if (!ctx.dialogs) return error_result(NO_FILE_DIALOG);
    auto chosen = chosen_path(ctx.dialogs->save_file(suggested, {"CSV file (*.csv)", "All files (*.*)"}));
    if (!chosen) return cancelled_result();
    std::string path = with_csv_extension(*chosen);
    int64_t count = write_ledger_csv(ctx.db_file, path);
    return ok_result({{"path", path}, {"count", count}});
  });
  api.add("import_ledger_csv", OnFailure::ErrorResult, {"path", "duplicates"}, [&ctx, nudge](const Json& a) {
    Json result = import_ledger_csv(ctx.db_file, path_argument(a[0]), duplicates_choice(a[1]));
    if (result.value("imported", 0) > 0 || result.value("wallets_created", 0) > 0) nudge("import");
    return result;
  });

  // For callers that build the CSV text themselves. Touches no database:
  // writes the text where the user chose.
  api.add("export_csv", OnFailure::ErrorResult, {"text", "file_name"}, [&ctx](const Json& a) {
    const Json& text = a[0];
    if (!text.is_string()) throw ValidationError("The CSV text must be text.");
    std::string suggested = suggested_name(a[1]);
    if (!ctx.dialogs) return error_result(NO_FILE_DIALOG);
    auto chosen = chosen_path(ctx.dialogs->save_file(suggested, {"CSV file (*.csv)", "All files (*.*)"}));
    if (!chosen) return cancelled_result();
    std::string path = with_csv_extension(*chosen);
    write_export_file(path, text.get_ref<const std::string&>());
    return ok_result({{"path", path}});
  });
}

}  // namespace varnio
