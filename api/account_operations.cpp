// Bridge operations of the account: status, sign-up, code verification,
// sign-in, resending the code and sign-out. Each hands over to Auth.
#include <stdexcept>

#include "account/auth.hpp"
#include "api/api.hpp"
#include "base/result.hpp"
#include "api/operations.hpp"

namespace varnio {

namespace {
Auth& auth_of(const ApiContext& ctx) {
  if (!ctx.auth) throw std::runtime_error("Accounts are not available in this program.");
  return *ctx.auth;
}
}  // namespace

void register_account_operations(Api& api) {
  const ApiContext& ctx = api.context();
  using OnFailure = Api::OnFailure;

  api.add("auth_status", OnFailure::FailCall, {}, [&ctx](const Json&) { return auth_of(ctx).status(); });
  api.add("auth_sign_up", OnFailure::ErrorResult, {"email", "password"}, [&ctx](const Json& a) { return auth_of(ctx).sign_up(a[0], a[1]); });
  api.add("auth_verify_code", OnFailure::ErrorResult, {"email", "code"}, [&ctx](const Json& a) {
    Json result = auth_of(ctx).verify_code(a[0], a[1]);
    if (is_ok(result)) ctx.nudge_sync("verify");
    return result;
  });
  api.add("auth_sign_in", OnFailure::ErrorResult, {"email", "password"}, [&ctx](const Json& a) {
    Json result = auth_of(ctx).sign_in(a[0], a[1]);
    if (is_ok(result)) ctx.nudge_sync("sign-in");
    return result;
  });
  api.add("auth_resend_code", OnFailure::ErrorResult, {"email"}, [&ctx](const Json& a) { return auth_of(ctx).resend_code(a[0]); });
  api.add("auth_sign_out", OnFailure::ErrorResult, {}, [&ctx](const Json&) { return auth_of(ctx).sign_out(); });
}

}  // namespace varnio
