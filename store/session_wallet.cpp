#include "store/session_wallet.hpp"

#include "base/errors.hpp"
#include "base/values.hpp"
#include "store/field_rules.hpp"
#include "store/settings.hpp"
#include "store/wallets.hpp"

namespace varnio {

std::optional<std::string> read_session_wallet(const Json& value) {
  const RecordField& field = RECORD_FIELDS[FIELD_WALLET];
  if (value.is_null() || value == "") return std::nullopt;
  if (!value.is_string()) refuse_field(field, error_code::NOT_TEXT, "must name a wallet.");
  const std::string& text = value.get_ref<const std::string&>();
  check_field_text(field, text);
  return text;
}

void check_session_wallet(Connection& conn, const std::optional<std::string>& wallet,
                          const std::optional<std::string>& stored) {
  if (!wallet || wallet == stored) return;
  try {
    check_wallet_open(conn, *wallet);
  } catch (const ValidationError& e) {
    // The wallets' own words, marked as the session's wallet field.
    throw ValidationError(e.what(), RECORD_FIELDS[FIELD_WALLET].name, error_code::WALLET_NOT_OPEN);
  }
}

void remember_session_wallet(Connection& conn, const std::optional<std::string>& wallet) {
  if (wallet) write_setting(conn, setting_key::LAST_SESSION_WALLET, *wallet);
  else remove_setting(conn, setting_key::LAST_SESSION_WALLET);
}

std::optional<std::string> last_session_wallet(Connection& conn) {
  std::optional<std::string> uuid = read_setting(conn, setting_key::LAST_SESSION_WALLET);
  if (!uuid) return std::nullopt;
  Statement open = conn.prepare("SELECT 1 FROM wallets WHERE uuid=? AND deleted=0 AND archived=0 LIMIT 1");
  open.bind(1, *uuid);
  if (!open.step()) return std::nullopt;
  return uuid;
}

}  // namespace varnio
