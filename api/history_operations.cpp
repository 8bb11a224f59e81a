// Bridge operations on the records' versions: a record's history, the
// records deleted lately, and bringing a version back (a write: it commits,
// then nudges sync, so the restored version reaches the other devices).
#include "api/api.hpp"
#include "api/operations.hpp"
#include "store/record_history.hpp"

namespace varnio {

void register_history_operations(Api& api) {
  const ApiContext& ctx = api.context();
  using OnFailure = Api::OnFailure;

  api.add("get_record_history", OnFailure::FailCall, {"table", "uuid", "limit"},
          [&ctx](const Json& a) { return get_record_history(ctx.db_file, a[0], a[1], a[2]); });
  api.add("get_recently_deleted", OnFailure::FailCall, {"tables", "offset", "limit"},
          [&ctx](const Json& a) { return get_recently_deleted(ctx.db_file, a[0], a[1], a[2]); });
  api.add("restore_version", OnFailure::ErrorResult, {"version"}, [&ctx](const Json& a) {
    Json restored = restore_version(ctx.db_file, a[0]);
    ctx.nudge_sync("write");
    return ok_result(restored);
  });
}

}  // namespace varnio
