// Bridge operations of the reports: the year summary and its CSV file, the
// filter's period presets and the comparison of a period with an earlier one.
#include "api/api.hpp"
#include "api/file_dialogs.hpp"
#include "api/operations.hpp"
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
}

}  // namespace varnio
