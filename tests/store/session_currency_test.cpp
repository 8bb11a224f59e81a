// The currency a new session starts in: its wallet's when the wallet's label
// reads as a currency, else the player's; none while the player has no
// currency set. Only a session the player enters gets it; an edit and the
// imports keep what they are given.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/local_device.hpp"

namespace varnio {
namespace {

using testing::LocalDevice;

Json cash(const Json& extra) {
  Json fields{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 150}, {"date", "2024-05-01"}};
  for (const auto& [key, value] : extra.items()) fields[key] = value;
  return fields;
}

TEST(SessionCurrency, ANewSessionStartsInItsWalletsCurrencyElseThePlayers) {
  struct Case {
    const char* player;        // the player's currency; nullptr: unset
    const char* wallet_label;  // the session's wallet's currency label; nullptr: no wallet
    Json given;                // the session's own currency
    Json stored;
  };
  const Case cases[] = {
      {nullptr, "USD", nullptr, nullptr},  // no currency anywhere until the player picks one
      {nullptr, nullptr, "JPY", "JPY"},
      {"EUR", "USD", nullptr, "USD"},
      {"EUR", "usd", nullptr, "USD"},
      {"EUR", "£", nullptr, "GBP"},
      {"EUR", "$", nullptr, "EUR"},      // a dollar or a peso: the wallet names no currency
      {"EUR", "chips", nullptr, "EUR"},
      {"EUR", nullptr, nullptr, "EUR"},
      {"EUR", "USD", "JPY", "JPY"},      // what the player chose stays
      {"GBP", "no label", "", "GBP"},
  };
  for (const Case& c : cases) {
    LocalDevice d;
    if (c.player) ASSERT_EQ(d.call("set_player_currency", Json::array({c.player}))["ok"], true);
    Json fields = cash({{"currency", c.given}});
    if (c.wallet_label) {
      Json wallet = Json{{"name", "W"}, {"kind", "online"}};
      if (std::string(c.wallet_label) != "no label") wallet["currency"] = c.wallet_label;
      fields["wallet"] = d.call("add_wallet", Json::array({wallet}))["wallet"]["uuid"];
    }
    ASSERT_EQ(d.call("add_session", Json::array({fields}))["ok"], true) << fields.dump();
    Json record = d.call("get_sessions", Json::array({nullptr}))[0];
    EXPECT_EQ(record["currency"], c.stored) << (c.player ? c.player : "unset") << " " << fields.dump();
    // An edit without a currency takes the session back to the player's.
    Json edited = record;
    edited["currency"] = nullptr;
    ASSERT_EQ(d.call("update_session", Json::array({record["id"], edited}))["ok"], true);
    EXPECT_EQ(d.call("get_sessions", Json::array({nullptr}))[0]["currency"], nullptr);
  }
}

TEST(SessionCurrency, TheLiveTimersSessionStartsInItsWalletsCurrency) {
  LocalDevice d;
  ASSERT_EQ(d.call("set_player_currency", Json::array({"EUR"}))["ok"], true);
  Json wallet = d.call("add_wallet", Json::array({Json{{"name", "Site"}, {"kind", "online"}, {"currency", "USD"}}}));
  ASSERT_EQ(d.call("start_live_session", Json::array({Json{{"type", "Cash"}}}))["ok"], true);
  Json saved = d.call("save_live_session",
                      Json::array({cash({{"wallet", wallet["wallet"]["uuid"]}, {"start_time", "20:00"}})}));
  ASSERT_EQ(saved["ok"], true) << saved.dump();
  EXPECT_EQ(d.call("get_sessions", Json::array({nullptr}))[0]["currency"], "USD");
}

}  // namespace
}  // namespace varnio
