// Bridge operations on session records, statistics, insights and the local settings.
#include "api/api.hpp"
#include "api/operations.hpp"
#include "store/bankroll.hpp"
#include "store/chart_series.hpp"
#include "store/hands_per_hour.hpp"
#include "store/insights.hpp"
#include "store/records.hpp"
#include "store/stats.hpp"

namespace varnio {

void register_record_operations(Api& api) {
  const ApiContext& ctx = api.context();
  using Kind = Api::Kind;

  api.add("get_sessions", Kind::Read, {"filters"}, [&ctx](const Json& a) { return get_sessions(ctx.db_file, a[0]); });
  api.add("get_stats", Kind::Read, {"filters"}, [&ctx](const Json& a) { return get_stats(ctx.db_file, a[0]); });
  api.add("get_insights", Kind::Read, {"filters"}, [&ctx](const Json& a) { return get_insights(ctx.db_file, a[0]); });
  // The page's reads: a stretch of the list, the figures without the
  // per-record series, and the series reduced to the chart's width.
  api.add("get_sessions_page", Kind::Read, {"filters", "offset", "limit"},
          [&ctx](const Json& a) { return get_sessions_page(ctx.db_file, a[0], a[1], a[2]); });
  api.add("get_figures", Kind::Read, {"filters"}, [&ctx](const Json& a) { return get_figures(ctx.db_file, a[0]); });
  api.add("get_chart_series", Kind::Read, {"filters", "columns"},
          [&ctx](const Json& a) { return get_chart_series(ctx.db_file, a[0], a[1]); });
  api.add("get_session", Kind::Read, {"id"}, [&ctx](const Json& a) { return get_session(ctx.db_file, a[0]); });
  // The games already used, for the session dialog's suggestions.
  api.add("get_games", Kind::Read, {}, [&ctx](const Json&) { return get_games(ctx.db_file); });

  // Each write commits first and only then asks for a background sync.
  api.add("add_session", Kind::Write, {"fields"}, [&ctx](const Json& a) {
    add_session(ctx.db_file, a[0]);
    ctx.nudge_sync("write");
    return ok_result();
  });
  api.add("update_session", Kind::Write, {"id", "fields"}, [&ctx](const Json& a) {
    update_session(ctx.db_file, a[0], a[1]);
    ctx.nudge_sync("write");
    return ok_result();
  });
  api.add("delete_session", Kind::Write, {"id"}, [&ctx](const Json& a) {
    delete_session(ctx.db_file, a[0]);
    ctx.nudge_sync("write");
    return ok_result();
  });
}

void register_settings_operations(Api& api) {
  const ApiContext& ctx = api.context();
  api.add("get_settings", Api::Kind::Read, {}, [&ctx](const Json&) { return get_settings(ctx.db_file); });
  api.add("set_bankroll", Api::Kind::Write, {"amount"}, [&ctx](const Json& a) {
    double stored = set_bankroll(ctx.db_file, a[0]);
    return ok_result({{"bankroll", stored}});
  });
  // Local only, like the bankroll: nothing to sync.
  api.add("set_hands_per_hour", Api::Kind::Write, {"hands_per_hour"}, [&ctx](const Json& a) {
    double stored = set_hands_per_hour(ctx.db_file, a[0]);
    return ok_result({{"hands_per_hour", stored}});
  });
}

}  // namespace varnio
