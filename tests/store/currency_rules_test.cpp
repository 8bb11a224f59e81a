// The reading rules of what names a currency or converts between two: a
// session's currency, the player's currency, a rate and a transfer's amount
// received. Each refusal names its field and a stable code.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/local_device.hpp"

namespace varnio {
namespace {

using testing::LocalDevice;

// One value to read and its outcome. When code is set, stored is not looked at.
struct Case {
  Json value;
  Json stored;         // what is kept when accepted (null: none)
  const char* code;    // the refusal's code; nullptr: accepted
};

// A session that is valid in all but perhaps its currency, so a refusal can only be about that
// field.
Json session_with_currency(const Json& currency) {
  return Json{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 150}, {"date", "2024-05-01"}, {"currency", currency}};
}

TEST(CurrencyRules, ASessionsCurrencyIsACodeOfTheTable) {
  const Case cases[] = {
      {"EUR", "EUR", nullptr},
      {" JPY ", "JPY", nullptr},   // white space around is no part of it
      {"KWD", "KWD", nullptr},
      {nullptr, nullptr, nullptr},  // none: the player's currency
      {"", nullptr, nullptr},
      {"usd", nullptr, "unknown_currency"},  // the stored form is the code itself
      {"XYZ", nullptr, "unknown_currency"},
      {"EURO", nullptr, "unknown_currency"},
      {"XAU", nullptr, "unknown_currency"},  // a metal, not money
      {"€", nullptr, "unknown_currency"},    // a sign is the imports' to read
      {978, nullptr, "not_text"},
  };
  // Each case gets an empty device, so the session at index 0 further down is the one just added.
  for (const Case& c : cases) {
    LocalDevice device;
    Json result = device.call("add_session", Json::array({session_with_currency(c.value)}));
    if (!c.code) {
      // ASSERT rather than EXPECT: without a stored session there would be no first element to
      // read in the next line.
      ASSERT_EQ(result["ok"], true) << c.value.dump() << result.dump();
      EXPECT_EQ(device.call("get_sessions", Json::array({nullptr}))[0]["currency"], c.stored) << c.value.dump();
    } else {
      EXPECT_EQ(result["ok"], false) << c.value.dump();
      EXPECT_EQ(result["field"], "currency") << c.value.dump();
      EXPECT_EQ(result["code"], c.code) << c.value.dump();
    }
  }
}

TEST(CurrencyRules, ThePlayersCurrencyIsACodeOfTheTableOrUnset) {
  const Case cases[] = {
      {"GBP", "GBP", nullptr},
      {" USD", "USD", nullptr},
      {nullptr, nullptr, nullptr},
      {"", nullptr, nullptr},
      {"gbp", nullptr, "unknown_currency"},
      {"ABC", nullptr, "unknown_currency"},
      {true, nullptr, "not_text"},
  };
  for (const Case& c : cases) {
    LocalDevice device;
    // Starts from a set currency. That way null and "" are seen to clear it, and a refused value
    // is seen to leave it alone; on a fresh device both would look the same.
    ASSERT_EQ(device.call("set_player_currency", Json::array({"CHF"}))["ok"], true);
    Json result = device.call("set_player_currency", Json::array({c.value}));
    if (!c.code) {
      EXPECT_EQ(result, (Json{{"ok", true}, {"player_currency", c.stored}})) << c.value.dump();
      EXPECT_EQ(device.call("get_currencies")["player_currency"], c.stored) << c.value.dump();
    } else {
      // The field is named after the setting here, where a session's refusal says "currency",
      // though the codes are the same.
      EXPECT_EQ(result["field"], "player_currency") << c.value.dump();
      EXPECT_EQ(result["code"], c.code) << c.value.dump();
      EXPECT_EQ(device.call("get_currencies")["player_currency"], "CHF") << "a refusal keeps the setting";
    }
  }
}

TEST(CurrencyRules, ARateIsARealDayACodeOtherThanTheEuroAndANumberAbove0) {
  // Holds all the fields of a rate, since a refusal may fall on any of the three. The accepted
  // cases carry no expected value; it is worked out from the fields.
  struct RateCase {
    Json fields;
    const char* field;  // the refused field; nullptr: accepted
    const char* code;
  };
  // Takes Json for all three, so that a case can pass null or a value of the wrong type.
  auto rate = [](Json date, Json currency, Json value) {
    return Json{{"date", std::move(date)}, {"currency", std::move(currency)}, {"rate", std::move(value)}};
  };
  // Each refused case has one bad field and two good ones, so the field named doesn't depend on
  // the order of the checks. 2023-02-29 has the right form but is no real day, as 2023 was not a
  // leap year.
  const RateCase cases[] = {
      {rate("2024-03-01", "USD", 1.0875), nullptr, nullptr},
      {rate("2024-03-01", "JPY", "162.5"), nullptr, nullptr},
      {rate("2024-2-01", "USD", 1.08), "date", "bad_date"},    // zero-padded, so that dates sort as texts
      {rate("2023-02-29", "USD", 1.08), "date", "bad_date"},
      {rate(nullptr, "USD", 1.08), "date", "bad_date"},
      {rate("2024-03-01", "EUR", 1.0), "currency", "base_currency"},
      {rate("2024-03-01", "ABC", 1.0), "currency", "unknown_currency"},
      {rate("2024-03-01", nullptr, 1.0), "currency", "required"},
      {rate("2024-03-01", "USD", 0), "rate", "below_min"},
      {rate("2024-03-01", "USD", -1.08), "rate", "below_min"},
      {rate("2024-03-01", "USD", "N/A"), "rate", "not_a_number"},
      {rate("2024-03-01", "USD", nullptr), "rate", "required"},
      {rate("2024-03-01", "USD", 2e12), "rate", "out_of_range"},
  };
  for (const RateCase& c : cases) {
    LocalDevice device;
    Json result = device.call("save_rate", Json::array({c.fields}));
    if (!c.field) {
      ASSERT_EQ(result["ok"], true) << c.fields.dump() << result.dump();
      Json listed = device.call("get_rates", Json::array({nullptr, 0, 10}));
      // One rate on a device of its own; the total also guards the index 0 below.
      ASSERT_EQ(listed["total"], 1);
      // The expected number comes from the case itself: the text "162.5" is parsed as it stands,
      // while the number 1.0875 is dumped to "1.0875" and parsed back to the same double.
      EXPECT_EQ(listed["rates"][0]["rate"].get<double>(), std::stod(member_or_null(c.fields, "rate").is_string()
                                                                         ? c.fields["rate"].get<std::string>()
                                                                         : c.fields["rate"].dump()));
    } else {
      EXPECT_EQ(result["ok"], false) << c.fields.dump();
      EXPECT_EQ(result["field"], c.field) << c.fields.dump();
      EXPECT_EQ(result["code"], c.code) << c.fields.dump();
    }
  }
}

TEST(CurrencyRules, OnlyATransferRecordsAnAmountReceived) {
  // One device serves all the cases, because the entries need its two wallets. Entries pile up,
  // but each check reads only the answer to its own call.
  LocalDevice device;
  auto wallet = [&](const char* name, const char* currency) {
    return device.call("add_wallet", Json::array({Json{{"name", name}, {"kind", "online"}, {"currency", currency}}}))
        ["wallet"]["uuid"];
  };
  Json site = wallet("Site", "USD"), cage = wallet("Cage", "€");
  // Only a transfer gets to_wallet, so the deposit is refused for its received amount and not for
  // a destination it shouldn't have.
  auto entry = [&](const char* kind, Json received) {
    Json fields{{"kind", kind}, {"amount", 100}, {"date", "2024-03-01"}, {"wallet", site}, {"received_amount", received}};
    if (std::string(kind) == "transfer") fields["to_wallet"] = cage;
    return fields;
  };
  struct EntryCase {
    Json fields;
    Json stored;
    const char* code;
  };
  // Leaving the amount received out as null is fine, but a given one must be above 0: 0 and -5 are
  // both below_min. The deposit's 91.95 is a good number that its kind has no place for, hence
  // conflict.
  const EntryCase cases[] = {
      {entry("transfer", 91.95), 91.95, nullptr},
      {entry("transfer", "91.95"), 91.95, nullptr},
      {entry("transfer", "€91.95"), 91.95, nullptr},  // typed as the page's amounts are
      {entry("transfer", nullptr), nullptr, nullptr},
      {entry("transfer", 0), nullptr, "below_min"},
      {entry("transfer", -5), nullptr, "below_min"},
      {entry("transfer", "lots"), nullptr, "not_a_number"},
      {entry("deposit", 91.95), nullptr, "conflict"},
  };
  for (const EntryCase& c : cases) {
    Json result = device.call("add_ledger_entry", Json::array({c.fields}));
    if (!c.code) {
      ASSERT_EQ(result["ok"], true) << c.fields.dump() << result.dump();
      // Compares with the number, so "91.95" and "€91.95" must both have been stored as 91.95 and
      // not as text.
      EXPECT_EQ(result["entry"]["received_amount"], c.stored) << c.fields.dump();
    } else {
      EXPECT_EQ(result["ok"], false) << c.fields.dump();
      EXPECT_EQ(result["field"], "received_amount") << c.fields.dump();
      EXPECT_EQ(result["code"], c.code) << c.fields.dump();
    }
  }
}

}  // namespace
}  // namespace varnio
