/*
 * Feeds wire messages to answer_bridge_message on a fresh LocalDevice per test and checks the JSON
 * text that comes back. A call that ran answers under "value", even when a write was turned down,
 * while a call that could not run answers under "error". The refusals are tested in layers:
 * nesting depth first, then message shape, then the operation's name. bridge_script is checked
 * beside this, so that what the page is offered and what the wire answers leave out the same
 * internal names.
 */
#include "api/bridge_protocol.hpp"

#include <gtest/gtest.h>

#include "tests/support/local_device.hpp"

using varnio::Json;
using varnio::answer_bridge_message;
using varnio::bridge_script;

namespace {
// Parsing the reply also checks it: text that is not JSON throws and fails the test. dump() cannot
// produce broken input, so malformed messages go to answer_bridge_message directly.
Json answer(varnio::testing::LocalDevice& device, const Json& message) {
  return Json::parse(answer_bridge_message(*device.api, message.dump()));
}
}  // namespace

TEST(BridgeProtocol, ScriptDefinesEveryPublicOperationOnly) {
  std::string script = bridge_script({"get_stats", "export_csv", "_safety_copy"}, "TRANSPORT");
  EXPECT_NE(script.find("\"get_stats\""), std::string::npos);
  EXPECT_NE(script.find("\"export_csv\""), std::string::npos);
  // The leading underscore alone keeps this name out, since it was passed in the list like the
  // other two.
  EXPECT_EQ(script.find("_safety_copy"), std::string::npos);
  EXPECT_NE(script.find("var post = TRANSPORT;"), std::string::npos);
}

TEST(BridgeProtocol, ReadAnswersWithItsValue) {
  varnio::testing::LocalDevice device;
  Json reply = answer(device, {{"op", "get_settings"}, {"args", Json::array()}});
  ASSERT_TRUE(reply.contains("value")) << reply;
  EXPECT_TRUE(reply["value"].contains("bankroll"));
}

TEST(BridgeProtocol, WriteAnswersWithItsResultObjectEvenOnFailure) {
  varnio::testing::LocalDevice device;
  Json good = answer(device, {{"op", "set_bankroll"}, {"args", {250}}});
  EXPECT_EQ(good["value"]["ok"], true) << good;
  Json bad = answer(device, {{"op", "set_bankroll"}, {"args", {"lots"}}});
  ASSERT_TRUE(bad.contains("value")) << bad;
  EXPECT_EQ(bad["value"]["ok"], false);
  // A top-level "error" would tell the page that the call itself failed, so a refused write must
  // not carry one.
  EXPECT_FALSE(bad.contains("error"));
}

TEST(BridgeProtocol, FailingReadAnswersWithItsMessage) {
  varnio::testing::LocalDevice device;
  // Too many arguments: a read fails the call itself.
  Json reply = answer(device, {{"op", "get_settings"}, {"args", {1, 2}}});
  ASSERT_TRUE(reply.contains("error")) << reply;
  EXPECT_NE(reply["error"].get<std::string>().find("get_settings"), std::string::npos);
}

TEST(BridgeProtocol, MissingArgumentsReadAsNull) {
  varnio::testing::LocalDevice device;
  // No "args" key at all, which counts as an empty list; a missing "op" is malformed instead.
  Json reply = answer(device, {{"op", "get_stats"}});
  EXPECT_TRUE(reply.contains("value")) << reply;
}

TEST(BridgeProtocol, UnknownInternalAndMalformedCallsAreRefused) {
  varnio::testing::LocalDevice device;
  // An internal operation in the table: callable inside the program, never
  // offered to the page nor answered on the wire.
  device.api->add("_internal_probe", varnio::Api::OnFailure::FailCall, {}, [](const Json&) { return Json(7); });
  // Shows that the operation exists and runs, so the refusal on the wire below comes from its name
  // and not from its absence.
  ASSERT_EQ(device.call("_internal_probe"), 7);
  EXPECT_EQ(bridge_script(device.api->operation_names(), "T").find("_internal_probe"), std::string::npos);
  // Same wording as for a name that is not in the table, so the reply does not reveal that the
  // operation exists.
  EXPECT_EQ(answer(device, {{"op", "_internal_probe"}})["error"], "Unknown operation: _internal_probe");
  EXPECT_EQ(answer(device, {{"op", "drop_everything"}})["error"], "Unknown operation: drop_everything");
  EXPECT_EQ(Json::parse(answer_bridge_message(*device.api, "not json"))["error"], "Malformed bridge message.");
  EXPECT_EQ(Json::parse(answer_bridge_message(*device.api, "{\"args\":[]}"))["error"], "Malformed bridge message.");
}

namespace {
// {"op": OP, "args": [ [[[...0...]]] ]} with the argument nested `depth` arrays deep.
std::string message_with_nested_argument(const std::string& op, size_t depth) {
  // The message object and the args array add two levels of their own: depth 62 makes 64 in all,
  // depth 63 makes 65.
  return "{\"op\":\"" + op + "\",\"args\":[" + std::string(depth, '[') + "0" + std::string(depth, ']') + "]}";
}
}  // namespace

TEST(BridgeProtocol, DeeplyNestedArgumentsAreRefusedBeforeAnythingElse) {
  varnio::testing::LocalDevice device;
  const std::string refused = "Arguments nested deeper than 64 levels are refused.";
  // Deep enough to overflow the stack of any recursive copy or print.
  for (const char* op : {"add_session", "get_sessions", "no_such_operation"}) {
    // A write, a read and an unknown name all get the same answer, so the depth is judged before
    // the operation is looked up.
    Json reply = Json::parse(answer_bridge_message(*device.api, message_with_nested_argument(op, 100000)));
    EXPECT_EQ(reply, (Json{{"error", refused}})) << op;
  }
  Json just_over = Json::parse(answer_bridge_message(*device.api, message_with_nested_argument("add_session", 63)));
  EXPECT_EQ(just_over, (Json{{"error", refused}}));
  // Within the limit the operation itself answers; brackets inside text do not count.
  Json within = Json::parse(answer_bridge_message(*device.api, message_with_nested_argument("add_session", 62)));
  ASSERT_TRUE(within.contains("value")) << within;
  // The call got through to add_session, which turns down an array where it needs a record.
  EXPECT_EQ(within["value"]["ok"], false);
  std::string bracket_text = "{\"op\":\"set_bankroll\",\"args\":[\"" + std::string(1000, '[') + "\"]}";
  Json text_reply = Json::parse(answer_bridge_message(*device.api, bracket_text));
  ASSERT_TRUE(text_reply.contains("value")) << text_reply;
  EXPECT_EQ(device.nudges, 0);
}
