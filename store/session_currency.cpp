/*
 * The player's own currency is looked up first; only when one is set does a wallet's label get the
 * chance to replace it.
 */
#include "store/session_currency.hpp"

#include "base/currencies.hpp"
#include "store/player_currency.hpp"

namespace varnio {

std::optional<std::string> new_session_currency(Connection& conn, const std::optional<std::string>& wallet) {
  std::optional<std::string> player = get_player_currency(conn);
  if (!player) return std::nullopt;
  if (wallet) {
    Statement label = conn.prepare("SELECT currency FROM wallets WHERE uuid=? AND deleted=0 LIMIT 1");
    label.bind(1, *wallet);
    // A missing or deleted wallet, a null label and a label that reads as no currency all fall
    // through to the player's.
    if (label.step() && !label.is_null(0))
      if (std::optional<std::string> code = wallet_currency_code(label.text(0))) return code;
  }
  return player;
}

}  // namespace varnio
