/*
 * Keeps one code in the settings and checks it against the currency table both when writing and
 * when reading, so a stored text the table does not know reads as unset instead of failing.
 */
#include "store/player_currency.hpp"

#include "base/currencies.hpp"
#include "base/values.hpp"
#include "store/field_rules.hpp"
#include "store/settings.hpp"

namespace varnio {

namespace {
// The setting read as a field, so that its refusals name it as the page's
// fields are named.
constexpr RecordField PLAYER_CURRENCY_FIELD = {.name = setting_key::PLAYER_CURRENCY, .stored_as = StoredAs::Text,
                                               .required = false, .joined = Joined::FirstVersion,
                                               .export_position = 0, .header_keys = {nullptr, nullptr},
                                               .synced = false, .label = "Your currency"};
}  // namespace

std::optional<std::string> get_player_currency(Connection& conn) {
  std::optional<std::string> stored = read_setting(conn, setting_key::PLAYER_CURRENCY);
  if (!stored || !find_currency(*stored)) return std::nullopt;
  return stored;
}

std::optional<std::string> set_player_currency(const std::string& db_file, const Json& code) {
  std::optional<std::string> chosen;
  // Null and a text that trims to nothing, such as "  ", leave `chosen` empty and so clear the
  // setting; a number goes on to the field reader.
  if (!code.is_null() && !(code.is_string() && trim(code.get_ref<const std::string&>()).empty()))
    chosen = read_field_currency(PLAYER_CURRENCY_FIELD, code);
  // Opened only once the code has been read, so a refused value leaves the setting as it was.
  Connection conn = get_conn(db_file);
  if (chosen) write_setting(conn, setting_key::PLAYER_CURRENCY, *chosen);
  else remove_setting(conn, setting_key::PLAYER_CURRENCY);
  conn.commit();
  return chosen;
}

}  // namespace varnio
