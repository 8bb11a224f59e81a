// What the page's forms send: amounts written as players write them, and
// playing time that cannot be below zero.
#include <gtest/gtest.h>

#include "tests/support/refusal.hpp"
#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"

namespace varnio {
namespace {

using testing::refusal_words;

using testing::LocalDevice;

Json session(const Json& changes) {
  Json fields{{"type", "Cash"}, {"date", "2024-05-01"}, {"buy_in", "100"}, {"cash_out", "0"}};
  fields.update(changes);
  return fields;
}

TEST(EnteredAmounts, TheFormsReadAmountsAsTheImportDoes) {
  const struct {
    const char* text;
    Json stored;  // the number, or the write's error
  } cases[] = {
      {"$500", 500.0},
      {"1,240", 1240.0},            // reads both ways: the decimal point wins
      {"1,240.75", 1240.75},
      {"12,50", 12.5},              // only a decimal comma reads it
      {"1.234,56", 1234.56},
      {"-$1,200.50", -1200.5},
      {"(45)", -45.0},
      {"  250 \u20ac", 250.0},
      {"5e2", 500.0},               // a plain decimal number reads as before
      {".5", 0.5},
      {"abc", "Buy-in must be a number."},
      {"12,5,0", "Buy-in must be a number."},
      {"$", "Buy-in must be a number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LocalDevice device;
    Json result = device.call("add_session", {session({{"buy_in", c.text}})});
    if (c.stored.is_string()) {
      EXPECT_EQ(refusal_words(result), (Json{{"ok", false}, {"error", c.stored}}));
      continue;
    }
    ASSERT_EQ(result, ok_result());
    EXPECT_EQ(device.call("get_session", {1})["buy_in"], c.stored);
  }
}

TEST(EnteredAmounts, EveryAmountOfEveryWriteIsReadSo) {
  LocalDevice device;
  ASSERT_EQ(device.call("add_session", {session({{"cash_out", "$1,450.50"}, {"big_blind", "$2"}, {"expenses", "12,50"}})}),
            ok_result());
  Json added = device.call("get_session", {1});
  EXPECT_EQ(added["cash_out"], 1450.5);
  EXPECT_EQ(added["big_blind"], 2.0);
  EXPECT_EQ(added["expenses"], 12.5);
  ASSERT_EQ(device.call("update_session", {1, session({{"buy_in", "$2,000"}})}), ok_result());
  EXPECT_EQ(device.call("get_session", {1})["buy_in"], 2000.0);
  // The stakes beside the big blind and a tournament's bounties.
  ASSERT_EQ(device.call("update_session", {1, session({{"cash_out", "$1,450.50"}, {"small_blind", "$1"}, {"big_blind", "$2"},
                                                       {"straddle", "$4"}, {"bounties", "1.200,50"}})}),
            ok_result());
  Json staked = device.call("get_session", {1});
  EXPECT_EQ((Json{staked["small_blind"], staked["straddle"], staked["bounties"]}), (Json{1.0, 4.0, 1200.5}));

  // The live timer's buy-in, at start, on a change, and in its saved record.
  ASSERT_EQ(device.call("start_live_session", {Json{{"type", "Cash"}, {"buy_in", "$300"}}})["ok"], true);
  EXPECT_EQ(device.call("get_live_session")["buy_in"], 300.0);
  ASSERT_EQ(device.call("update_live_session", {Json{{"buy_in", "1,300"}}})["ok"], true);
  EXPECT_EQ(device.call("get_live_session")["buy_in"], 1300.0);
  EXPECT_EQ(device.call("update_live_session", {Json{{"buy_in", "lots"}}}),
            (Json{{"ok", false}, {"error", "Buy-in must be a number."}}));
  ASSERT_EQ(device.call("save_live_session", {session({{"buy_in", "$1,300"}, {"cash_out", "$900"}})}), ok_result());
  EXPECT_EQ(device.call("get_session", {2})["buy_in"], 1300.0);
}

// One typed text shows too little to guess a style from: the player's own
// style decides where a text reads both ways, digits grouped wrongly are
// refused with what they likely meant, and a cash-out below zero is refused.
TEST(EnteredAmounts, ThePlayersStyleDecidesAndMisreadingsAreRefused) {
  const Json grouping_point{{"ok", false},
                            {"error", "Cash-out \"$1,2000\" does not group its digits by three. Did you mean 12,000?"},
                            {"field", "cash_out"},
                            {"code", "bad_grouping"}};
  const Json grouping_comma{{"ok", false},
                            {"error", "Cash-out \"1.2345\" does not group its digits by three. Did you mean 12.345?"},
                            {"field", "cash_out"},
                            {"code", "bad_grouping"}};
  const Json negative{{"ok", false}, {"error", "Cash-out must not be negative."}, {"field", "cash_out"}, {"code", "below_min"}};
  const struct {
    const char* style;
    const char* cash_out;
    Json stored;  // the number, or the write's answer
  } cases[] = {
      {"1,234.56", "$1,2000", grouping_point},
      {"1,234.56", "1.000", 1.0},     // reads both ways: the player's style
      {"1,234.56", "1,240", 1240.0},
      {"1,234.56", "12,50", 12.5},    // only a decimal comma reads it, and it reads as money
      {"1,234.56", "1.234,56", 1234.56},
      {"1,234.56", "-50", negative},
      {"1,234.56", "($50)", negative},
      {"1,234.56", "0", 0.0},
      {"1.234,56", "1.000", 1000.0},
      {"1.234,56", "1,240", 1.24},
      {"1.234,56", "1,2000", 1.2},   // a decimal comma with four digits after it
      {"1.234,56", "1.2345", grouping_comma},
      {"1.234,56", "12.50", 12.5},
      {"1.234,56", "1,234.56", 1234.56},
      {"1.234,56", "-1,5", negative},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " " + c.cash_out);
    LocalDevice device;
    ASSERT_EQ(device.call("set_number_style", {c.style}), (Json{{"ok", true}, {"number_style", c.style}}));
    Json result = device.call("add_session", {session({{"buy_in", "0"}, {"cash_out", c.cash_out}})});
    if (c.stored.is_object()) {
      EXPECT_EQ(result, c.stored);
      EXPECT_EQ(device.call("get_sessions", {nullptr}).size(), 0u);
      continue;
    }
    ASSERT_EQ(result, ok_result());
    EXPECT_EQ(device.call("get_session", {1})["cash_out"], c.stored);
  }
}

TEST(EnteredAmounts, EveryFormWritePathReadsThePlayersStyle) {
  LocalDevice device;
  ASSERT_EQ(device.call("get_number_style"), (Json{{"number_style", "1,234.56"}}));
  EXPECT_EQ(device.call("set_number_style", {"1 234,56"})["ok"], false);
  ASSERT_EQ(device.call("set_number_style", {"1.234,56"})["ok"], true);
  EXPECT_EQ(device.call("get_number_style"), (Json{{"number_style", "1.234,56"}}));
  ASSERT_EQ(device.call("add_session", {session({{"buy_in", "1.000"}})}), ok_result());
  EXPECT_EQ(device.call("get_session", {1})["buy_in"], 1000.0);
  ASSERT_EQ(device.call("update_session", {1, session({{"buy_in", "2.500"}})}), ok_result());
  EXPECT_EQ(device.call("get_session", {1})["buy_in"], 2500.0);
  ASSERT_EQ(device.call("start_live_session", {Json{{"type", "Cash"}, {"buy_in", "1.500"}}})["ok"], true);
  EXPECT_EQ(device.call("get_live_session")["buy_in"], 1500.0);
  EXPECT_EQ(device.call("save_live_session", {session({{"buy_in", "1.500"}, {"cash_out", "-5"}})})["field"], "cash_out");
  ASSERT_EQ(device.call("save_live_session", {session({{"buy_in", "1.500"}, {"cash_out", "900"}})}), ok_result());
  EXPECT_EQ(device.call("get_session", {2})["buy_in"], 1500.0);
  // A ledger entry's amount too.
  Json wallet = device.call("add_wallet", {Json{{"name", "Cage"}, {"kind", "cash"}}});
  Json fields{{"kind", "deposit"}, {"date", "2024-05-01"}, {"wallet", wallet["wallet"]["uuid"]}, {"amount", "1.000"}};
  ASSERT_EQ(device.call("add_ledger_entry", {fields})["ok"], true);
  fields["amount"] = "1.2345";
  Json refused = device.call("add_ledger_entry", {fields});
  EXPECT_EQ((Json{refused["field"], refused["code"]}), (Json{"amount", "bad_grouping"}));
  // The deposit of 1,000, and the sessions: 0 − 2,500 and 900 − 1,500.
  EXPECT_EQ(device.call("get_balances", {nullptr})["total"], -2100.0);
}

// What the page says under a field before saving, from the same reading.
TEST(EnteredAmounts, TheReadingOfOneTextForThePage) {
  LocalDevice device;
  auto reading = [&](const char* text) { return device.call("read_entered_amount", {text}); };
  auto make = [](const char* outcome, Json amount, Json other, Json suggestion) {
    return Json{{"outcome", outcome}, {"amount", amount}, {"other", other}, {"suggestion", suggestion},
                {"number_style", "1,234.56"}};
  };
  EXPECT_EQ(reading("1.000"), make("ambiguous", 1.0, 1000.0, nullptr));
  EXPECT_EQ(reading("$1,2000"), make("bad_grouping", nullptr, nullptr, "12,000"));
  EXPECT_EQ(reading("12,50"), make("other_style", 12.5, nullptr, nullptr));
  EXPECT_EQ(reading("$500"), make("plain", 500.0, nullptr, nullptr));
  EXPECT_EQ(reading("  "), make("empty", nullptr, nullptr, nullptr));
  EXPECT_EQ(reading("lots"), make("unreadable", nullptr, nullptr, nullptr));
  EXPECT_THROW(device.call("read_entered_amount", {5}), std::exception);
}

// The imports read a file in the file's style, whatever the player types in:
// the setting changes nothing there, and a file's negative cash-out (a loss
// beyond the buy-in, as a profit column gives it) is imported as before.
TEST(EnteredAmounts, TheImportsKeepTheirOwnStyle) {
  LocalDevice device;
  ASSERT_EQ(device.call("set_number_style", {"1.234,56"})["ok"], true);
  testing::write_bytes(device.dir / "file.csv",
                       "date,type,buy_in,cash_out\n2024-05-02,Cash,100,\"1,240\"\n2024-05-03,Cash,100,\"1,2000\"\n"
                       "2024-05-04,Cash,100,-5\n");
  Json plan{{"date_order", "YYYY-MM-DD"},
            {"number_style", "1,234.56"},
            {"fields", {{"date", {{"column", 0}}}, {"type", {{"column", 1}}}, {"buy_in", {{"column", 2}}},
                        {"cash_out", {{"column", 3}}}}}};
  Json mapped = device.call("import_csv_mapped", {device.path("file.csv"), plan, "import"});
  EXPECT_EQ(mapped["imported"], 2) << mapped.dump();
  EXPECT_EQ(mapped["skipped_rows"].size(), 1u) << mapped.dump();
  Json cash_outs = Json::array();
  for (const Json& r : device.call("get_sessions", {nullptr})) cash_outs.push_back(r["cash_out"]);
  EXPECT_EQ(cash_outs, (Json{-5.0, 1240.0}));
}

TEST(EnteredAmounts, HoursBelowZeroAreRefusedEverywhere) {
  LocalDevice device;
  const Json refused{{"ok", false}, {"error", "Hours must not be negative."}, {"field", "hours"}, {"code", "below_min"}};
  EXPECT_EQ(device.call("add_session", {session({{"hours", "-2"}})}), refused);
  EXPECT_EQ(device.call("add_session", {session({{"hours", -0.25}})}), refused);
  ASSERT_EQ(device.call("add_session", {session({{"hours", "0"}})}), ok_result());
  ASSERT_EQ(device.call("add_session", {session({{"hours", "-0"}})}), ok_result());  // no time, not less
  EXPECT_EQ(device.call("update_session", {1, session({{"hours", "-1"}})}), refused);

  // The imports leave such a row out as unreadable.
  testing::write_bytes(device.dir / "own.csv", "date,type,buy_in,cash_out,hours\n2024-05-02,Cash,1,2,-2\n2024-05-03,Cash,1,2,3\n");
  EXPECT_EQ(device.call("import_from_csv", {device.path("own.csv")}).value("skipped", -1), 1);
  Json plan{{"date_order", "YYYY-MM-DD"},
            {"fields", {{"date", {{"column", 0}}}, {"type", {{"column", 1}}}, {"buy_in", {{"column", 2}}},
                        {"cash_out", {{"column", 3}}}, {"hours", {{"column", 4}}}}}};
  Json mapped = device.call("import_csv_mapped", {device.path("own.csv"), plan, "import"});
  EXPECT_EQ(mapped["skipped_rows"], (Json{{{"row", 2}, {"reason", "hours '-2' must not be negative"}}}));
}

}  // namespace
}  // namespace varnio
