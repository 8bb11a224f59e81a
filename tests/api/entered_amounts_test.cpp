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
