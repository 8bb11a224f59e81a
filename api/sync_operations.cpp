// Bridge operations of the sync engine (status, sync now) and the ones that
// erase data: server data, the account, and the device's local log.
#include <stdexcept>

#include "account/auth.hpp"
#include "account/deletion.hpp"
#include "api/api.hpp"
#include "base/result.hpp"
#include "api/operations.hpp"
#include "store/db.hpp"
#include "store/schema.hpp"
#include "store/wipe.hpp"
#include "sync/log_owner.hpp"
#include "sync/sync.hpp"

namespace varnio {

namespace {

Auth& auth_of(const ApiContext& ctx) {
  if (!ctx.auth) throw std::runtime_error("Accounts are not available in this program.");
  return *ctx.auth;
}

Sync& sync_of(const ApiContext& ctx) {
  if (!ctx.sync) throw std::runtime_error("Sync is not available in this program.");
  return *ctx.sync;
}

// Runs `work` with sync cycles kept out: a cycle that ran between a server
// deletion and the local wipe (or between a wipe and its commit) would upload
// the erased records again or keep the old bookkeeping.
template <typename Work>
Json with_cycles_held(const ApiContext& ctx, Work&& work) {
  return ctx.sync ? ctx.sync->with_cycles_held(work) : work();
}

Json wipe_result(const ApiContext& ctx) {
  return as_result([&] {
    wipe_local(ctx.db_file);
    return ok_result();
  });
}

// A server deletion, then the local wipe when the local data is the user's.
Json delete_then_wipe(const ApiContext& ctx, Json (*delete_on_server)(Auth&)) {
  Auth& auth = auth_of(ctx);
  return with_cycles_held(ctx, [&] {
    // Decided before the request: the deletion signs out, and then there is
    // no signed-in id to compare. A database error here fails the call itself.
    bool owns = owns_local_data(ctx);
    Json result = delete_on_server(auth);
    if (!is_ok(result)) return result;
    if (!owns) return ok_result({{"kept_local", true}});
    return wipe_result(ctx);
  });
}

}  // namespace

bool owns_local_data(const ApiContext& ctx) {
  Json user = auth_of(ctx).status()["user_id"];
  std::string signed_in_id = user.is_string() ? user.get<std::string>() : "";
  Connection conn = get_conn(ctx.db_file);
  bool another = log_owned_by_another(conn, signed_in_id);
  return signed_in_id.empty() || !another;
}

void register_sync_operations(Api& api) {
  const ApiContext& ctx = api.context();
  using OnFailure = Api::OnFailure;

  api.add("sync_status", OnFailure::FailCall, {}, [&ctx](const Json&) { return sync_of(ctx).status(); });
  // What the cycles running now have pulled, for the page to show while it waits.
  api.add("get_sync_progress", OnFailure::FailCall, {}, [&ctx](const Json&) { return sync_of(ctx).progress(); });
  // Cycle after cycle while one stops at its page limit: a first sync of any size ends here.
  api.add("sync_now", OnFailure::ErrorResult, {}, [&ctx](const Json&) { return sync_of(ctx).run_until_done(); });

  // FailCall: only a failure to read the owner reaches the caller as a
  // failed call; every other outcome is a result object.
  api.add("auth_delete_data", OnFailure::FailCall, {}, [&ctx](const Json&) { return delete_then_wipe(ctx, delete_data); });
  api.add("auth_delete_account", OnFailure::FailCall, {},
          [&ctx](const Json&) { return delete_then_wipe(ctx, delete_account); });

  api.add("reset_device", OnFailure::ErrorResult, {}, [&ctx](const Json&) {
    if (!auth_of(ctx).signed_in()) return error_result("Sign in first.");
    return with_cycles_held(ctx, [&] { return wipe_result(ctx); });
  });
}

}  // namespace varnio
