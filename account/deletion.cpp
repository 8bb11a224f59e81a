#include "account/deletion.hpp"

#include "backend/service_requests.hpp"
#include "base/result.hpp"

namespace varnio {

namespace {

struct DeletionKind {
  const char* path;
  const char* sign_in_message;
  const char* not_available_message;
};

constexpr DeletionKind DATA = {
    "/rpc/delete_my_data", "You need to be signed in (and online) to delete your data.",
    "Data deletion isn't available yet on the server. Nothing was deleted — please try again after the next update."};
constexpr DeletionKind ACCOUNT = {
    "/rpc/delete_my_account", "You need to be signed in (and online) to delete your account.",
    "Account deletion isn't available yet on the server. Nothing was deleted — please try again after the next "
    "update."};

Json failed(const std::string& message) { return error_result(message); }

Json delete_on_server(Auth& auth, const DeletionKind& kind) {
  std::optional<std::string> token = auth.access_token();
  if (!token) return failed(kind.sign_in_message);
  try {
    rest_request(auth.config(), "POST", kind.path, *token, Json::object());
  } catch (const ServiceError& error) {
    // 404 or 400: the backend does not offer the function (yet).
    if (error.status() == 404 || error.status() == 400) return failed(kind.not_available_message);
    return failed(error.what());
  } catch (const std::exception& error) {
    return failed(error.what());
  }
  // Every device of the account must stop pushing: end all its sessions.
  auth.sign_out(SignOutScope::Global);
  return ok_result();
}

}  // namespace

Json delete_data(Auth& auth) { return delete_on_server(auth, DATA); }
Json delete_account(Auth& auth) { return delete_on_server(auth, ACCOUNT); }

}  // namespace varnio
