// Values of the wrong kind at the bridge, through the real operation table:
// each is refused with a clear message and changes nothing, where it used to
// be bent into something else (1.5 cut to 1, -5 stored as 0, a number sent
// as an e-mail text, a plan that is no plan ignored, texts of any length).
#include <gtest/gtest.h>

#include "fake_backend.hpp"
#include "store/db.hpp"
#include "tests/support/files.hpp"
#include "tests/support/sync_devices.hpp"

namespace varnio {
namespace {

using fake::FakeBackend;
using testing::quick_config;
using testing::SyncDevice;

// The failure text of a call: the error of a write's result, the message
// of a read that fails; "" when it succeeded.
std::string failure_of(SyncDevice& d, const std::string& op, const Json& args) {
  try {
    Json result = d.call(op, args);
    if (result.is_object() && result.contains("ok") && result["ok"] == false) return result.value("error", "?");
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

std::string everything(SyncDevice& d) {
  Connection conn(d.db_file);
  std::string all;
  for (const char* sql : {"SELECT * FROM sessions", "SELECT key, value FROM settings WHERE key LIKE 'bankroll%' OR "
                                                     "key='live_session'"}) {
    Statement rows = conn.prepare(sql);
    while (rows.step())
      for (int i = 0; i < rows.column_count(); ++i) all += rows.json(i).dump() + "|";
    all += "\n";
  }
  return all;
}

TEST(BridgeCoercions, EachIsRefusedWithAClearMessageAndChangesNothing) {
  FakeBackend fb;
  fb.start();
  fb.create_user("a@b.c", "pw");
  SyncDevice d(quick_config(fb));
  ASSERT_EQ(d.call("add_session", {Json{{"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2}, {"date", "2024-05-01"}}}),
            ok_result());
  ASSERT_EQ(d.call("set_bankroll", {100})["ok"], true);
  ASSERT_EQ(d.call("start_live_session", {Json{{"type", "Cash"}, {"location", "Club"}}})["ok"], true);
  const std::string csv = d.dir.path() / "other.csv";
  testing::write_bytes(csv, "When,Game,In,Out\n2024-01-01,Cash,1,2\n");

  const Json record = {{"type", "Cash"}, {"buy_in", 5}, {"cash_out", 9}, {"date", "2024-05-02"}};
  const std::string ten_mb(10u << 20, 'x');
  const std::string long_address = std::string(243, 'a') + "@example.com";  // 255 characters
  struct Case {
    const char* op;
    Json args;
    std::string error;
  };
  const Case cases[] = {
      {"update_session", {1.5, record}, "Session id must be a whole number."},
      {"delete_session", {1.5}, "Session id must be a whole number."},
      {"get_session", {1.5}, "Session id must be a whole number."},
      {"get_year_summary", {2024.5}, "The year must be a whole number."},
      {"get_chart_series", {nullptr, 400.5}, "Chart width must be a whole number."},
      {"set_bankroll", {-5}, "Bankroll must not be negative."},
      {"set_bankroll", {"-0.01"}, "Bankroll must not be negative."},
      {"preview_csv", {csv, 5}, "The import plan must be an object."},
      {"preview_csv", {csv, "plan"}, "The import plan must be an object."},
      {"preview_csv", {csv, Json::array()}, "The import plan must be an object."},
      {"auth_sign_in", {5, "pw"}, "The e-mail address must be text."},
      {"auth_sign_in", {Json{{"email", "a@b.c"}}, "pw"}, "The e-mail address must be text."},
      {"auth_sign_up", {true, "pw"}, "The e-mail address must be text."},
      {"auth_verify_code", {Json::array({"a@b.c"}), "123456"}, "The e-mail address must be text."},
      {"auth_resend_code", {42}, "The e-mail address must be text."},
      {"auth_sign_in", {ten_mb, "pw"}, "The e-mail address must be at most 254 characters."},
      {"auth_sign_up", {long_address, "pw"}, "The e-mail address must be at most 254 characters."},
      {"auth_resend_code", {ten_mb}, "The e-mail address must be at most 254 characters."},
      {"update_live_session", {Json{{"type", ten_mb}}}, "Type must be at most 40 characters."},
      {"update_live_session", {Json{{"type", std::string(41, 't')}}}, "Type must be at most 40 characters."},
      {"update_live_session", {Json{{"location", ten_mb}}}, "Location must be at most 100 characters."},
      {"update_live_session", {Json{{"location", std::string(101, 'l')}}}, "Location must be at most 100 characters."},
  };
  fb.clear_requests();
  const std::string before = everything(d);
  for (const Case& c : cases) {
    EXPECT_EQ(failure_of(d, c.op, c.args), c.error) << c.op << " " << c.args.dump().substr(0, 80);
    EXPECT_EQ(everything(d), before) << c.op << " " << c.args.dump().substr(0, 80);
  }
  EXPECT_TRUE(fb.requests().empty()) << "an e-mail that is refused is never sent";
  EXPECT_FALSE(d.auth->signed_in());
}

// What the limits still let through: whole numbers written with a point,
// a bankroll of 0, null for a plan (the suggested one), an address of 254
// characters (sent, and refused by the server as unknown), and the timer's
// texts at the record's limits, which save as a record.
TEST(BridgeCoercions, ValuesAtTheLimitsStillGoThrough) {
  FakeBackend fb;
  fb.start();
  fb.create_user("a@b.c", "pw");
  SyncDevice d(quick_config(fb));
  ASSERT_EQ(d.call("add_session", {Json{{"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2}, {"date", "2024-05-01"}}}),
            ok_result());
  EXPECT_EQ(d.call("get_session", {1.0})["buy_in"], 1);
  EXPECT_EQ(d.call("update_session", {1.0, Json{{"type", "Cash"}, {"buy_in", 3}, {"cash_out", 2}, {"date", "2024-05-01"}}}),
            ok_result());
  EXPECT_EQ(d.call("get_year_summary", {2024.0})["year"], 2024);
  EXPECT_EQ(d.call("set_bankroll", {-0.0}), (Json{{"ok", true}, {"bankroll", 0}}));
  const std::string csv = d.dir.path() / "other.csv";
  testing::write_bytes(csv, "When,Game,In,Out\n2024-01-01,Cash,1,2\n");
  EXPECT_TRUE(d.call("preview_csv", {csv, nullptr})["plan"].is_object());

  const std::string longest = std::string(242, 'a') + "@example.com";  // 254 characters
  EXPECT_EQ(d.call("auth_sign_in", {" " + longest + " ", "pw"}), error_result("Invalid login credentials"));
  ASSERT_EQ(fb.requests_to("/auth/v1/token").size(), 1u);
  EXPECT_EQ(Json::parse(fb.requests_to("/auth/v1/token")[0].body)["email"], longest);

  const std::string type(40, 't'), location = std::string(99, 'l') + "\xC3\xA9";  // 100 characters
  Json started = d.call("start_live_session", {Json{{"type", type}, {"location", location}}});
  ASSERT_EQ(started["ok"], true) << started.dump();
  Json fields = d.call("stop_live_session")["fields"];
  fields["buy_in"] = 10;
  fields["cash_out"] = 20;
  EXPECT_EQ(d.call("save_live_session", {fields}), ok_result());
  EXPECT_EQ(d.call("get_session", {2})["location"], location);
}

}  // namespace
}  // namespace varnio
