// Bridge operations of the live session timer. The timer is local to this
// computer and never syncs; only the record saved from it does.
#include "api/api.hpp"
#include "api/entered_amounts.hpp"
#include "api/operations.hpp"
#include "store/live_session.hpp"

namespace varnio {

void register_live_session_operations(Api& api) {
  const ApiContext& ctx = api.context();
  using OnFailure = Api::OnFailure;

  api.add("get_live_session", OnFailure::FailCall, {},
          [&ctx](const Json&) { return get_live_session(ctx.db_file, ctx.now_ms()); });
  api.add("start_live_session", OnFailure::ErrorResult, {"fields"}, [&ctx](const Json& a) {
    return ok_result({{"live_session", start_live_session(ctx.db_file, with_entered_amounts(ctx.db_file, a[0]), ctx.now_ms())}});
  });
  api.add("pause_live_session", OnFailure::ErrorResult, {}, [&ctx](const Json&) {
    return ok_result({{"live_session", pause_live_session(ctx.db_file, ctx.now_ms())}});
  });
  api.add("resume_live_session", OnFailure::ErrorResult, {}, [&ctx](const Json&) {
    return ok_result({{"live_session", resume_live_session(ctx.db_file, ctx.now_ms())}});
  });
  api.add("update_live_session", OnFailure::ErrorResult, {"fields"}, [&ctx](const Json& a) {
    return ok_result({{"live_session", update_live_session(ctx.db_file, with_entered_amounts(ctx.db_file, a[0]), ctx.now_ms())}});
  });
  // The record's fields for the add dialog; the timer runs on until the
  // record is saved (save_live_session) or the timer is discarded.
  api.add("stop_live_session", OnFailure::ErrorResult, {}, [&ctx](const Json&) {
    return ok_result({{"fields", stop_live_session(ctx.db_file, ctx.now_ms())}});
  });
  // Saving the record and ending the timer are one commit: the record cannot
  // be saved twice, nor the timer left running after its record was saved.
  api.add("save_live_session", OnFailure::ErrorResult, {"fields"}, [&ctx](const Json& a) {
    save_live_session(ctx.db_file, with_entered_amounts(ctx.db_file, a[0]), ctx.now_ms());
    ctx.nudge_sync("write");
    return ok_result();
  });
  api.add("discard_live_session", OnFailure::ErrorResult, {}, [&ctx](const Json&) {
    discard_live_session(ctx.db_file);
    return ok_result();
  });
}

}  // namespace varnio
