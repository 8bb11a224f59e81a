// Bridge operations of the reports: the year summary and its CSV file, the
// filter's period presets and the comparison of a period with an earlier one.
#include "api/api.hpp"
#include "api/file_dialogs.hpp"
#include "api/operations.hpp"
#include "api/page_printer.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"
#include "figures/breakdowns.hpp"
#include "figures/periods.hpp"
#include "figures/year_summary.hpp"
#include "store/records.hpp"
#include "transfer/csv_export.hpp"
#include "transfer/summary_csv.hpp"

namespace varnio {

namespace {

// Today in the computer's time zone, by the program's clock (which tests set).
CivilDate clock_today(const ApiContext& ctx) {
  std::string today = local_stamp(ctx.now_ms()).date;
  auto day = strict_calendar_date(today);
  if (!day) throw std::runtime_error("The clock's date " + today + " lies outside the calendar of the log.");
  return *day;
}

Paper paper_of(const Json& paper) {
  if (!is_given(paper) || paper == "A4") return Paper::A4;
  if (paper == "Letter") return Paper::Letter;
  throw ValidationError("The paper must be \"A4\" or \"Letter\".");
}

// `path` with ".pdf" appended when its last component has no extension, by
// the same rule as the CSV export's names.
std::string with_pdf_extension(const std::string& path) {
  std::string csv = with_csv_extension(path);
  return csv == path ? path : path + ".pdf";
}

}  // namespace

void register_report_operations(Api& api) {
  const ApiContext& ctx = api.context();
  using OnFailure = Api::OnFailure;

  api.add("get_year_summary", OnFailure::FailCall, {"year", "filters"},
          [&ctx](const Json& a) { return get_year_summary(ctx.db_file, a[0], a[1]); });
  api.add("get_period_presets", OnFailure::FailCall, {}, [&ctx](const Json&) {
    CivilDate today = clock_today(ctx);
    return Json{{"today", date_text(today.year, today.month, today.day)}, {"presets", period_presets(today)}};
  });
  api.add("get_period_comparison", OnFailure::FailCall, {"filters", "against"},
          [&ctx](const Json& a) { return get_period_comparison(ctx.db_file, a[0], a[1]); });

  // Works the summary out first, so that a bad year fails before any dialog.
  api.add("export_year_summary_csv", OnFailure::ErrorResult, {"year", "filters", "file_name"}, [&ctx](const Json& a) {
    Json summary = get_year_summary(ctx.db_file, a[0], a[1]);
    std::string suggested = "varnio_summary_" + std::to_string(summary.at("year").get<int64_t>()) + ".csv";
    if (is_given(a[2])) {
      if (!a[2].is_string()) throw ValidationError("The proposed file name must be text.");
      suggested = a[2].get<std::string>();
    }
    if (!ctx.dialogs) return error_result(NO_FILE_DIALOG);
    auto chosen = chosen_path(ctx.dialogs->save_file(suggested, {"CSV file (*.csv)", "All files (*.*)"}));
    if (!chosen) return cancelled_result();
    std::string path = with_csv_extension(*chosen);
    write_export_file(path, year_summary_csv(summary));
    return ok_result({{"path", path}});
  });

  // The window prints the Reports view as it shows now (the page has it
  // open on `year`, which names the proposed file) to the PDF file chosen.
  api.add("save_report_pdf", OnFailure::ErrorResult, {"year", "paper"}, [&ctx](const Json& a) {
    int64_t year = read_integer(a[0], "The year");
    Paper paper = paper_of(a[1]);
    if (!ctx.printer || !ctx.dialogs) return error_result("Saving as PDF needs the program's window.");
    auto chosen = chosen_path(ctx.dialogs->save_file("varnio_summary_" + std::to_string(year) + ".pdf",
                                                     {"PDF document (*.pdf)", "All files (*.*)"}));
    if (!chosen) return cancelled_result();
    std::string path = with_pdf_extension(*chosen);
    ctx.printer->print_to_pdf(path, paper);
    return ok_result({{"path", path}});
  });
}

}  // namespace varnio
