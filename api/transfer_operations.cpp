// Bridge operations that move records in and out: the local wipe, the two
// imports and the CSV export, with the file choice through FileDialogs.
#include <optional>
#include <string>

#include "api/api.hpp"
#include "api/file_dialogs.hpp"
#include "api/operations.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"
#include "transfer/csv_export.hpp"
#include "transfer/deals_csv.hpp"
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

// The file a dialog chose, or the answer an operation gives instead: an
// error when no dialog can be shown, "cancelled" when none was chosen.
struct FileChoice {
  std::optional<std::string> path;
  Json answer;
};

FileChoice chosen_or_answer(std::optional<std::string> path) {
  if (!path) return {std::nullopt, cancelled_result()};
  return {std::move(path), nullptr};
}

// The Open dialog for an import of a CSV file (`csv`) or a database file.
FileChoice choose_import(const ApiContext& ctx, bool csv) {
  if (!ctx.dialogs) return {std::nullopt, error_result(NO_FILE_DIALOG)};
  return chosen_or_answer(chosen_path(ctx.dialogs->open_file(import_filters(csv))));
}

// The Save dialog for a CSV file; the chosen path gets the .csv extension.
FileChoice choose_csv_destination(const ApiContext& ctx, const std::string& suggested) {
  if (!ctx.dialogs) return {std::nullopt, error_result(NO_FILE_DIALOG)};
  FileChoice choice =
      chosen_or_answer(chosen_path(ctx.dialogs->save_file(suggested, {"CSV file (*.csv)", "All files (*.*)"})));
  if (choice.path) choice.path = with_csv_extension(*choice.path);
  return choice;
}

bool names_csv(const Json& kind) { return kind.is_string() && kind == "csv"; }

using OnFailure = Api::OnFailure;

// The imports of sessions from another database file or an own CSV file,
// chosen in a dialog or named, and what one would do.
void add_session_imports(Api& api) {
  const ApiContext& ctx = api.context();
  auto nudge = [&ctx](const std::string& reason) { ctx.nudge_sync(reason); };

  api.add("import_data", OnFailure::ErrorResult, {"kind", "duplicates"}, [&ctx, nudge](const Json& a) {
    bool csv = names_csv(a[0]);
    const ImportOptions options = import_options(a[1]);
    FileChoice file = choose_import(ctx, csv);
    if (!file.path) return file.answer;
    return csv ? import_from_csv(ctx.db_file, *file.path, nudge, options)
               : import_from_db(ctx.db_file, *file.path, nudge, {}, options);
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
    return dry_run(ctx, names_csv(a[0]), path_argument(a[1]));
  });

  // The Open dialog alone, for a preview before anything is imported.
  api.add("choose_import_file", OnFailure::ErrorResult, {"kind"}, [&ctx](const Json& a) {
    FileChoice file = choose_import(ctx, names_csv(a[0]));
    if (!file.path) return file.answer;
    return ok_result({{"path", *file.path}});
  });
}

// A CSV file in another layout: what it holds and how a plan reads it, and
// the import by that plan.
void add_mapped_import(Api& api) {
  const ApiContext& ctx = api.context();
  auto nudge = [&ctx](const std::string& reason) { ctx.nudge_sync(reason); };

  api.add("preview_csv", OnFailure::FailCall, {"path", "plan"}, [&ctx](const Json& a) {
    return preview_csv(path_argument(a[0]), a[1], ctx.db_file);
  });
  api.add("import_csv_mapped", OnFailure::ErrorResult, {"path", "plan", "duplicates"}, [&ctx, nudge](const Json& a) {
    return import_csv_mapped(ctx.db_file, path_argument(a[0]), a[1], nudge, import_options(a[2]));
  });
}

// Writes the filtered records as CSV where the user chose, straight from
// the database: the page only names the filter.
void add_session_export(Api& api) {
  const ApiContext& ctx = api.context();
  api.add("export_sessions_csv", OnFailure::ErrorResult, {"filters", "file_name"}, [&ctx](const Json& a) {
    build_filter(a[0]);  // a bad filter fails before any dialog shows
    FileChoice file = choose_csv_destination(ctx, suggested_name(a[1]));
    if (!file.path) return file.answer;
    int64_t count = write_sessions_csv(ctx.db_file, a[0], *file.path);
    return ok_result({{"path", *file.path}, {"count", count}});
  });
}

// The ledger in a CSV file of its own (transfer/ledger_csv.hpp).
void add_ledger_file(Api& api) {
  const ApiContext& ctx = api.context();
  auto nudge = [&ctx](const std::string& reason) { ctx.nudge_sync(reason); };

  api.add("export_ledger_csv", OnFailure::ErrorResult, {"file_name"}, [&ctx](const Json& a) {
    std::string suggested = is_given(a[0]) ? suggested_name(a[0]) : "varnio_ledger.csv";
    FileChoice file = choose_csv_destination(ctx, suggested);
    if (!file.path) return file.answer;
    int64_t count = write_ledger_csv(ctx.db_file, *file.path);
    return ok_result({{"path", *file.path}, {"count", count}});
  });
  api.add("import_ledger_csv", OnFailure::ErrorResult, {"path", "duplicates"}, [&ctx, nudge](const Json& a) {
    Json result = import_ledger_csv(ctx.db_file, path_argument(a[0]), duplicates_choice(a[1]));
    if (result.value("imported", 0) > 0 || result.value("wallets_created", 0) > 0) nudge("import");
    return result;
  });
}

// The deals and their entries in a CSV file of their own (transfer/deals_csv.hpp).
void add_deals_file(Api& api) {
  const ApiContext& ctx = api.context();
  api.add("export_deals_csv", OnFailure::ErrorResult, {"file_name"}, [&ctx](const Json& a) {
    std::string suggested = is_given(a[0]) ? suggested_name(a[0]) : "varnio_deals.csv";
    FileChoice file = choose_csv_destination(ctx, suggested);
    if (!file.path) return file.answer;
    int64_t count = write_deals_csv(ctx.db_file, *file.path);
    return ok_result({{"path", *file.path}, {"count", count}});
  });
}

// For callers that build the CSV text themselves. Touches no database:
// writes the text where the user chose.
void add_text_export(Api& api) {
  const ApiContext& ctx = api.context();
  api.add("export_csv", OnFailure::ErrorResult, {"text", "file_name"}, [&ctx](const Json& a) {
    const Json& text = a[0];
    if (!text.is_string()) throw ValidationError("The CSV text must be text.");
    FileChoice file = choose_csv_destination(ctx, suggested_name(a[1]));
    if (!file.path) return file.answer;
    write_export_file(*file.path, text.get_ref<const std::string&>());
    return ok_result({{"path", *file.path}});
  });
}

}  // namespace

// In this order: the operation table keeps the order of registration.
void register_transfer_operations(Api& api) {
  const ApiContext& ctx = api.context();
  // Never nudges: the wipe is local only.
  api.add("wipe_local", OnFailure::ErrorResult, {}, [&ctx](const Json&) {
    wipe_local(ctx.db_file);
    return ok_result();
  });
  add_session_imports(api);
  add_mapped_import(api);
  add_session_export(api);
  add_ledger_file(api);
  add_text_export(api);
  add_deals_file(api);
}

}  // namespace varnio
