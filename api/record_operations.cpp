// Bridge operations on session records and the figures computed from them.
#include "api/api.hpp"
#include "api/entered_amounts.hpp"
#include "api/operations.hpp"
#include "figures/chart_series.hpp"
#include "figures/insights.hpp"
#include "store/field_rules.hpp"
#include "store/records.hpp"
#include "store/stakes_label.hpp"
#include "figures/stats.hpp"

namespace varnio {

void register_record_operations(Api& api) {
  const ApiContext& ctx = api.context();
  using OnFailure = Api::OnFailure;

  // The two reads whose answers grow with the log write them while they read.
  api.add_streamed("get_sessions", {"filters"},
                   [&ctx](const Json& a, JsonStream& out) { write_sessions(ctx.db_file, a[0], out); });
  api.add_streamed("get_stats", {"filters"}, [&ctx](const Json& a, JsonStream& out) { write_stats(ctx.db_file, a[0], out); });
  api.add("get_insights", OnFailure::FailCall, {"filters"}, [&ctx](const Json& a) { return get_insights(ctx.db_file, a[0]); });
  // The page's reads: a stretch of the list, the figures without the
  // per-record series, and the series reduced to the chart's width.
  api.add("get_sessions_page", OnFailure::FailCall, {"filters", "offset", "limit", "listing"},
          [&ctx](const Json& a) { return get_sessions_page(ctx.db_file, a[0], a[1], a[2], a[3]); });
  api.add("get_figures", OnFailure::FailCall, {"filters"}, [&ctx](const Json& a) { return get_figures(ctx.db_file, a[0]); });
  api.add("get_location_figures", OnFailure::FailCall, {"filters"},
          [&ctx](const Json& a) { return get_location_figures(ctx.db_file, a[0]); });
  api.add("get_chart_series", OnFailure::FailCall, {"filters", "columns"},
          [&ctx](const Json& a) { return get_chart_series(ctx.db_file, a[0], a[1]); });
  api.add("get_session", OnFailure::FailCall, {"id"}, [&ctx](const Json& a) { return get_session(ctx.db_file, a[0]); });
  // The games already used, for the session dialog's suggestions.
  api.add("get_games", OnFailure::FailCall, {}, [&ctx](const Json&) { return get_games(ctx.db_file); });
  // The record fields with their labels and limits: the page's form and
  // the mapped import's choices are made from this one list.
  api.add("get_record_fields", OnFailure::FailCall, {}, [](const Json&) { return get_record_fields(); });
  // The tags already used, for the dialog's suggestions and the tag filter.
  api.add("get_tags", OnFailure::FailCall, {}, [&ctx](const Json&) { return get_tags(ctx.db_file); });
  // The stakes played in cash games ("1/2"), for the stakes filter.
  api.add("get_stakes", OnFailure::FailCall, {}, [&ctx](const Json&) { return get_stakes(ctx.db_file); });

  // Each write commits first and only then asks for a background sync.
  // Amounts typed as "$500" or "1,240" are read as the CSV import reads them.
  api.add("add_session", OnFailure::ErrorResult, {"fields"}, [&ctx](const Json& a) {
    add_session(ctx.db_file, with_entered_amounts(ctx.db_file, a[0]), ctx.now_ms());
    ctx.nudge_sync("write");
    return ok_result();
  });
  api.add("update_session", OnFailure::ErrorResult, {"id", "fields"}, [&ctx](const Json& a) {
    update_session(ctx.db_file, a[0], with_entered_amounts(ctx.db_file, a[1]));
    ctx.nudge_sync("write");
    return ok_result();
  });
  api.add("delete_session", OnFailure::ErrorResult, {"id"}, [&ctx](const Json& a) {
    delete_session(ctx.db_file, a[0]);
    ctx.nudge_sync("write");
    return ok_result();
  });
}

}  // namespace varnio
