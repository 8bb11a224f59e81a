#pragma once
// The sign-in: the tokens the Auth API issued to the signed-in
// account, kept in memory and mirrored in auth.json. Hands out a valid access
// token, refreshing it when it has expired, and runs the account operations
// of the page (sign-up, code verification, sign-in, resend, sign-out).
//
// The sign-in is an immutable snapshot, replaced whole, never changed in
// place: every reader takes one snapshot and works on it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "backend/backend_config.hpp"
#include "base/json.hpp"

namespace varnio {

// Which sign-in sign-ins a sign-out ends on the server: only this device's,
// or every sign-in of the account (the other devices stop at their next
// refresh).
enum class SignOutScope { Local, Global };

// What the sync says when the server no longer accepts the sign-in.
inline constexpr const char* SIGN_IN_ENDED =
    "Your sign-in has ended: sign in again to sync. Records not synced yet stay on this computer and sync "
    "after you sign in.";

class Auth {
 public:
  // Loads the stored sign-in from `auth_file` (missing or unusable: signed out).
  Auth(BackendConfig config, std::filesystem::path auth_file);
  Auth(const Auth&) = delete;
  Auth& operator=(const Auth&) = delete;

  // Reads auth.json again; returns the status.
  Json load();
  // Sets a token answer over the sign-in and writes auth.json. An answer
  // without access token changes nothing. Returns the status; throws when
  // the answer's expires_in is unreadable (nothing changes) or the file cannot
  // be written (the new sign-in is already in memory).
  Json store_token_answer(const Json& answer);
  // {"signed_in": bool, "email": text|null, "user_id": text|null}
  Json status() const;
  // True when the sign-in holds a refresh token (what a sync nudge tests).
  bool signed_in() const;
  // A valid access token, refreshed when expired; nullopt when none can be
  // had now (signed out, refresh refused or failed: refresh_failure() says
  // why). Never throws.
  std::optional<std::string> access_token();
  // After the data API refused `refused` as expired or invalid (its clock
  // may run ahead of this computer's): a fresh access token, refreshed now
  // unless another caller already replaced that token. nullopt as above.
  std::optional<std::string> access_token_replacing(const std::string& refused);
  // Why the latest refresh handed out no token, in the player's words: the
  // server refused it (SIGN_IN_ENDED: the device is signed out), or the
  // failure (offline, auth.json not written). nullopt once a refresh or a
  // sign-in succeeded since, and before any refresh failed.
  std::optional<std::string> refresh_failure() const;

  // Account operations: each returns a result object and never throws.
  // A sign-up of an address that already has an account fails with
  // {"existing_account": true} (Auth answers it like a new one, without
  // identities or sign-in, and no code is mailed).
  Json sign_up(const Json& email, const Json& password);
  Json verify_code(const Json& email, const Json& code);
  Json sign_in(const Json& email, const Json& password);
  Json resend_code(const Json& email);
  Json sign_out(SignOutScope scope = SignOutScope::Local);

  const BackendConfig& config() const { return config_; }
  const std::filesystem::path& auth_file() const { return auth_file_; }

 private:
  using SignIn = std::shared_ptr<const Json>;  // the stored tokens; null: nobody signed in
  struct Snapshot {
    SignIn sign_in;
    uint64_t generation;
  };

  Snapshot snapshot() const;
  // Stores `answer` over the current sign-in. With `expected_generation` (a
  // refresh), does nothing and returns false when the sign-in was replaced
  // since then, and the new tokens are used only once auth.json holds them
  // (see refresh()); otherwise they are used even when the file cannot be
  // written. Throws when the file cannot be written.
  bool store_answer(const Json& answer, std::optional<uint64_t> expected_generation);
  // Takes the sign-in stored in auth.json when it holds another refresh
  // token than `held` (another run of the program refreshed meanwhile) and
  // the sign-in is still `seen`. Returns whether it did.
  bool adopt_stored_sign_in(const Snapshot& seen, const std::string& held);
  // Drops the sign-in and deletes auth.json (only if still `expected_generation`),
  // with `reason` as the refresh failure. Returns whether it did.
  bool forget(std::optional<uint64_t> expected_generation, std::optional<std::string> reason);
  std::optional<std::string> refresh(Snapshot seen);
  void note_refresh_failure(std::optional<std::string> failure);

  const BackendConfig config_;
  const std::filesystem::path auth_file_;

  // Guards sign_in_ and generation_ and keeps auth.json in step with them:
  // a write or deletion of the file happens under it. Held only briefly and
  // never while taking another lock.
  mutable std::mutex state_mutex_;
  SignIn sign_in_;
  // Counts replacements of the sign-in. A refresh remembers the generation it
  // started from and is dropped when a sign-in or sign-out came in between,
  // so it can neither revive a forgotten sign-in nor mix two accounts.
  uint64_t generation_ = 0;
  std::optional<std::string> refresh_failure_;  // see refresh_failure()

  // Serialises refreshes: callers who find the token expired together cause
  // one refresh request. Nothing else is taken while it is held except the
  // short state_mutex_.
  std::mutex refresh_lock_;
};

}  // namespace varnio
