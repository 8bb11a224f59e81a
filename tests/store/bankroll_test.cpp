// The bankroll figure and its date.
#include <gtest/gtest.h>

#include "base/clock.hpp"
#include "store/db.hpp"
#include "tests/support/local_device.hpp"

using namespace varnio;
using varnio::testing::LocalDevice;

// Reads the settings row from the database file over a connection of its own, so the tests see the
// stored text itself and not what get_settings makes of it.
static std::string stored(LocalDevice& d, const char* key) {
  Connection conn(d.db_file);
  Statement row = conn.prepare("SELECT value FROM settings WHERE key=?");
  row.bind(1, key);
  return row.step() ? row.text(0) : "<none>";
}

TEST(Bankroll, UnsetReadsNull) {
  LocalDevice d;
  EXPECT_EQ(d.call("get_settings"), (Json{{"bankroll", nullptr}, {"bankroll_updated", nullptr}}));
}

TEST(Bankroll, StoresNumberTextAndToday) {
  struct Case {
    Json value;
    std::string text;
    double returned;
  };
  // The text always shows a fraction or an exponent: 0 is kept as "0.0" and 0.00005 as "5e-05".
  // Minus zero loses its sign and is not refused as negative.
  const Case cases[] = {
      {" 1500 ", "1500.0", 1500}, {0, "0.0", 0}, {0.1, "0.1", 0.1}, {-0.0, "0.0", 0},
      {1e12, "1000000000000.0", 1e12}, {"0.00005", "5e-05", 0.00005}, {2500.5, "2500.5", 2500.5},
  };
  for (const auto& c : cases) {
    LocalDevice d;
    Json result = d.call("set_bankroll", Json::array({c.value}));
    EXPECT_EQ(result, (Json{{"ok", true}, {"bankroll", c.returned}})) << c.value.dump();
    EXPECT_EQ(stored(d, "bankroll"), c.text) << c.value.dump();
    EXPECT_EQ(d.call("get_settings"), (Json{{"bankroll", c.returned}, {"bankroll_updated", local_date_today()}}));
    EXPECT_EQ(d.nudges, 0) << "the bankroll never syncs";
  }
}

TEST(Bankroll, BadValueStoresNothing) {
  LocalDevice d;
  d.call("set_bankroll", Json::array({100}));
  // Json() is null, so clearing the bankroll this way is refused too.
  for (const Json& bad : {Json(""), Json("abc"), Json(), Json("inf"), Json::object()}) {
    EXPECT_EQ(d.call("set_bankroll", Json::array({bad})), error_result("Bankroll must be a number."));
  }
  EXPECT_EQ(d.call("set_bankroll", Json::array({1e16})),
            error_result("Bankroll must lie between -1,000,000,000,000 and 1,000,000,000,000."));
  // Even -1e-300 is refused: the sign is tested on the value as given, with no rounding to zero
  // first.
  for (const Json& negative : {Json(-250), Json("-0.01"), Json(-1e-300)})
    EXPECT_EQ(d.call("set_bankroll", Json::array({negative})), error_result("Bankroll must not be negative."));
  EXPECT_EQ(stored(d, "bankroll"), "100.0");
  d.call("set_bankroll", Json::array({200}));
  Connection conn(d.db_file);
  Statement count = conn.prepare("SELECT COUNT(*) FROM settings");
  count.step();
  // Two rows after two accepted writes: setting the bankroll again replaces what was there.
  EXPECT_EQ(count.int64(0), 2);
}

TEST(Bankroll, UnreadableStoredTextFailsTheRead) {
  LocalDevice d;
  {
    // Committed and closed before the call, so that the device's own read finds the row.
    Connection conn(d.db_file);
    conn.exec("INSERT INTO settings(key,value) VALUES('bankroll','lots')");
    conn.commit();
  }
  EXPECT_THROW(d.call("get_settings"), std::exception);
}
