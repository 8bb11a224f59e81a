// Session records through the operation table, as the page calls them.
#include <gtest/gtest.h>

#include <thread>

#include "store/db.hpp"
#include "tests/support/refusal.hpp"
#include "tests/support/local_device.hpp"
#include "tests/support/record_layout.hpp"

using namespace varnio;
using varnio::testing::refusal_words;
using varnio::testing::LocalDevice;
using varnio::testing::pinned_session_columns;

namespace {
// Sends session adds, lists, lookups, updates, deletes and a wipe through device.call, by
// operation name with a JSON array of arguments, and compares the JSON that comes back. Each test
// builds its own LocalDevice, so ids can be written as literals that follow the order of the adds.
// Requests usually start from the cash builder and go through add, after which get_sessions shows
// what was really stored. Where an operation hides a row or cannot create the wanted state, the
// test opens its own Connection on device.db_file. The nudge counter on the device shows whether a
// write counted as successful.
Json cash(const char* date, double buy_in, double cash_out, Json extra = Json::object()) {
  Json fields{{"type", "Cash"}, {"buy_in", buy_in}, {"cash_out", cash_out}, {"date", date}};
  // Extras are assigned by key after the base fields, so an extra "type" of "Tournament" replaces
  // "Cash" instead of standing beside it.
  for (auto& [k, v] : extra.items()) fields[k] = v;
  return fields;
}

// The result is handed back unchecked; a test that ignores it notices a refused add only through
// its later assertions.
Json add(LocalDevice& device, const Json& fields) { return device.call("add_session", Json::array({fields})); }

// The size check does not stop the test, so an empty list is answered with a null Json rather than
// by indexing into it.
Json only_record(LocalDevice& device) {
  Json all = device.call("get_sessions", Json::array({nullptr}));
  EXPECT_EQ(all.size(), 1u);
  return all.empty() ? Json() : all[0];
}
}  // namespace

TEST(Records, AddStoresARecordObjectInTableOrder) {
  LocalDevice device;
  // The id 99 and uuid "x" are planted: the stored record must get id 1 and a different uuid,
  // whatever the caller sends.
  EXPECT_EQ(add(device, cash("2024-05-01", 100, 250, {{"location", "  Bellagio \t"}, {"id", 99}, {"uuid", "x"}})),
            ok_result());
  Json record = only_record(device);
  std::vector<std::string> keys;
  for (auto& [k, v] : record.items()) keys.push_back(k);
  // Comparing vectors checks the order of the keys too, so a missing, extra or moved column fails
  // here.
  EXPECT_EQ(keys, pinned_session_columns());
  EXPECT_EQ(record["id"], 1);
  EXPECT_EQ(record["location"], "Bellagio");
  EXPECT_NE(record["uuid"], "x");
  EXPECT_EQ(record["deleted"], 0);
  // Json numbers compare by value, so the check above would also pass for 0.0; this one pins the
  // integer type.
  EXPECT_TRUE(record["deleted"].is_number_integer());
  EXPECT_TRUE(record["synced_at"].is_null());
  // 24 is the length of a stamp like 2024-05-01T20:00:00.000Z: 10 for the date, 12 for the time,
  // plus T and Z.
  EXPECT_EQ(record["updated_at"].get<std::string>().size(), 24u);
  EXPECT_EQ(device.nudges, 1);
  EXPECT_EQ(device.last_nudge, "write");
}

TEST(Records, OptionalFieldsFollowTheReadingRules) {
  struct Case {
    Json extra;
    const char* column;
    Json stored;  // null when the write must fail
  };
  // Each case must be accepted, including the two that leave hours null. Zero is a value and empty
  // text is none: "0" stores 0.0, "" stores null. Location is trimmed and becomes "" when absent,
  // while type keeps its surrounding spaces.
  const Case cases[] = {
      {{{"hours", "0"}}, "hours", 0.0},          {{{"hours", 0}}, "hours", 0.0},
      {{{"hours", ""}}, "hours", nullptr},       {Json::object(), "hours", nullptr},
      {{{"hours", " 2.5 "}}, "hours", 2.5},      {{{"big_blind", "2"}}, "big_blind", 2.0},
      {{{"field_size", 12.0}}, "field_size", 12}, {{{"field_size", " 12 "}}, "field_size", 12},
      {Json::object(), "location", ""},          {{{"location", "  x  "}}, "location", "x"},
      {{{"type", " Cash "}}, "type", " Cash "},
  };
  for (const auto& c : cases) {
    // A new device per case, because only_record expects exactly one session.
    LocalDevice device;
    ASSERT_EQ(add(device, cash("2024-01-01", 1, 2, c.extra)), ok_result()) << c.extra.dump();
    EXPECT_EQ(only_record(device)[c.column], c.stored) << c.extra.dump();
  }
}

TEST(Records, ValidationMessagesAndNothingWritten) {
  struct Case {
    Json fields;
    std::string error;
  };
  // The first cases pin the order of the checks: with type, date and cash-out all missing, only
  // the type is reported, then date, buy-in and cash-out in turn. Near misses matter as well:
  // blank hours "  " are refused although "" is accepted, and a null location is refused although
  // an absent one is accepted.
  const Case cases[] = {
      {Json{{"buy_in", 1}}, "Type required."},
      {Json{{"type", "Cash"}, {"buy_in", 1}}, "Date required."},
      {Json{{"type", "Cash"}, {"date", "2024-01-01"}, {"cash_out", 1}}, "Buy-in required."},
      {Json{{"type", "Cash"}, {"date", "2024-01-01"}, {"buy_in", "abc"}, {"cash_out", 1}}, "Buy-in must be a number."},
      {Json{{"type", "Cash"}, {"date", "2024-01-01"}, {"buy_in", 1}}, "Cash-out required."},
      {Json{{"type", "Cash"}, {"date", "2024-01-01"}, {"buy_in", 1}, {"cash_out", "inf"}}, "Cash-out must be a number."},
      {Json{{"type", "Cash"}, {"date", "2023-02-29"}, {"buy_in", 1}, {"cash_out", 1}},
       "Date must be a real calendar date written as YYYY-MM-DD."},
      {Json{{"type", "Cash"}, {"date", 20240101}, {"buy_in", 1}, {"cash_out", 1}},
       "Date must be a real calendar date written as YYYY-MM-DD."},
      {cash("2024-01-01", 1, 2, {{"hours", "  "}}), "Hours must be a number."},
      {cash("2024-01-01", 1, 2, {{"field_size", "12.9"}}), "Field size must be a whole number."},
      {cash("2024-01-01", 1, 2, {{"field_size", 12.9}}), "Field size must be a whole number."},
      {cash("2024-01-01", 1, 2, {{"location", nullptr}}), "Location must be text."},
      {cash("2024-01-01", 1, 2, {{"location", 5}}), "Location must be text."},
      {cash("2024-01-01", 1, 2, {{"type", Json::array({"Cash"})}}), "Type must be text."},
      {Json(5), "Expected a session object."},
      {Json::array(), "Expected a session object."},
      {Json("text"), "Expected a session object."},
  };
  // One device serves all cases, so the two checks after the loop cover every refusal at once.
  LocalDevice device;
  for (const auto& c : cases) {
    Json result = add(device, c.fields);
    EXPECT_EQ(refusal_words(result), error_result(c.error)) << c.fields.dump();
  }
  EXPECT_EQ(device.call("get_sessions", Json::array()).size(), 0u);
  EXPECT_EQ(device.nudges, 0);
}

// Writes report a bad argument count as an error result, while the two reads throw. The record
// sent with a surplus argument is valid by itself, so the empty list at the end shows that the
// count is checked before anything is stored.
TEST(Records, WrongArgumentCounts) {
  LocalDevice device;
  EXPECT_EQ(device.call("add_session", Json::array()), error_result("Expected a session object."));
  EXPECT_EQ(device.call("add_session", Json::array({cash("2024-01-01", 1, 2), 1})),
            error_result("add_session takes 1 argument, 2 given."));
  EXPECT_EQ(device.call("update_session", Json::array({1})), error_result("Expected a session object."));
  EXPECT_THROW(device.call("get_sessions", Json::array({nullptr, nullptr})), std::exception);
  EXPECT_THROW(device.call("get_session", Json::array()), std::exception);
  EXPECT_EQ(device.call("get_sessions", Json::array()).size(), 0u);
}

TEST(Records, ListOrderAndFilters) {
  LocalDevice device;
  add(device, cash("2024-10-01", 1, 2, {{"location", "Casino"}}));
  // The unpadded date is kept as written and compared as text. Against 2024-03-01 the sixth
  // character decides, '1' above '0'; against 2024-10-01 the seventh does, '-' below '0'.
  add(device, cash("2024-1-5", 1, 2, {{"location", "casino"}}));
  add(device, cash("2024-02-01", 1, 2, {{"type", "Tournament"}}));
  add(device, cash("2024-02-01", 1, 2, {{"type", "cash"}}));
  add(device, cash("2024-03-01", 1, 2, {{"location", "Casino"}}));

  auto ids = [&](const Json& filter) {
    std::vector<int> out;
    for (const Json& r : device.call("get_sessions", Json::array({filter}))) out.push_back(r["id"].get<int>());
    return out;
  };
  // Date descending as text, then id descending: 2024-1-5 sorts between 2024-10-01 and 2024-02-01.
  EXPECT_EQ(ids(nullptr), (std::vector<int>{1, 2, 5, 4, 3}));
  // Empty text, zero, false and an empty object all mean no filter, just like null.
  for (const Json& none : {Json(""), Json(0), Json(false), Json::object()}) EXPECT_EQ(ids(none).size(), 5u);
  EXPECT_EQ(ids({{"type", "All"}}).size(), 5u);
  EXPECT_EQ(ids({{"type", "Cash"}}), (std::vector<int>{1, 2, 5}));
  // Type and location match by exact case; "All" is the one type value that selects everything.
  EXPECT_EQ(ids({{"type", "cash"}}), (std::vector<int>{4}));
  EXPECT_EQ(ids({{"location", "Casino"}}), (std::vector<int>{1, 5}));
  // Both bounds are inclusive. Session 2 falls outside because "2024-1-5" is greater than
  // "2024-03-01" as text.
  EXPECT_EQ(ids({{"start_date", "2024-02-01"}, {"end_date", "2024-03-01"}}), (std::vector<int>{5, 4, 3}));
  // Empty or null filter values and unknown keys are ignored.
  EXPECT_EQ(ids({{"type", ""}, {"location", nullptr}, {"other", 1}}).size(), 5u);

  // An empty array is refused although an empty object is accepted, and a filter value inside an
  // object must not be an array.
  for (const Json& bad : {Json(1), Json("Cash"), Json::array(), Json(true), Json{{"type", Json::array({1})}}})
    EXPECT_THROW(device.call("get_sessions", Json::array({bad})), std::exception) << bad.dump();
}

TEST(Records, UpdateAndDeleteActByIdOnLiveSessionsOnly) {
  LocalDevice device;
  add(device, cash("2024-01-01", 1, 2));
  Json first = only_record(device);

  // The id may arrive as text: "1" addresses session 1.
  EXPECT_EQ(device.call("update_session", Json::array({"1", cash("2024-01-02", 5, 9, {{"location", "Club"}})})),
            ok_result());
  Json updated = device.call("get_session", Json::array({1}));
  EXPECT_EQ(updated["cash_out"], 9.0);
  EXPECT_EQ(updated["uuid"], first["uuid"]);

  EXPECT_EQ(device.call("delete_session", Json::array({1})), ok_result());
  EXPECT_TRUE(device.call("get_session", Json::array({1})).is_null());
  EXPECT_EQ(device.call("get_sessions", Json::array()).size(), 0u);
  // Reads the row straight from the file, since the operations no longer return a deleted session.
  // Including updated_at means that even a mere restamp of the tombstone would show in the later
  // comparison.
  auto tombstone = [&] {
    Connection conn(device.db_file);
    Statement row = conn.prepare("SELECT deleted, cash_out, date, updated_at FROM sessions WHERE id=1");
    EXPECT_TRUE(row.step());
    return Json{row.int64(0), row.real(1), row.text(2), row.text(3)};
  };
  const Json deleted = tombstone();
  EXPECT_EQ(deleted[0], 1);

  // A deleted session, one never there and one gone with a wipe are no
  // session: each write says so and changes nothing (a tombstone is never
  // written into); ids must read as integers.
  const Json no_such = error_result("No such session.");
  EXPECT_EQ(device.call("update_session", Json::array({1, cash("2024-01-03", 7, 7)})), no_such);
  EXPECT_EQ(device.call("delete_session", Json::array({1})), no_such);
  EXPECT_EQ(tombstone(), deleted);
  EXPECT_EQ(device.call("update_session", Json::array({42, cash("2024-01-03", 7, 7)})), no_such);
  EXPECT_EQ(device.call("delete_session", Json::array({42})), no_such);
  EXPECT_EQ(device.call("delete_session", Json::array({"7.0"})), error_result("Session id must be a whole number."));
  EXPECT_THROW(device.call("get_session", Json::array({"7.0"})), std::exception);
  // Spaces around the digits are allowed, so this reads as id 1 and finds a deleted session; "7.0"
  // above is not an integer and throws.
  EXPECT_TRUE(device.call("get_session", Json::array({"  1 "})).is_null());
  EXPECT_EQ(device.nudges, 3) << "every successful write nudges, and only those";

  add(device, cash("2024-01-04", 1, 2));
  ASSERT_EQ(device.call("wipe_local"), ok_result());
  EXPECT_EQ(device.call("update_session", Json::array({2, cash("2024-01-05", 7, 7)})), no_such);
  EXPECT_EQ(device.call("delete_session", Json::array({2})), no_such);
  EXPECT_EQ(device.call("get_sessions", Json::array({nullptr})).size(), 0u);
}

TEST(Records, IdsAndFieldSizesBeyondTheSignedRangeAreRefusedNotWrapped) {
  LocalDevice device;
  add(device, cash("2024-01-01", 1, 2));
  const Json too_large = Json::parse("18446744073709551615");  // would wrap to -1
  {
    Connection conn(device.db_file);
    conn.exec("UPDATE sessions SET id=-1");  // the record a wrapped id would hit
    // Needed because a Connection that closes without commit discards its writes, and id -1 would
    // never reach the file.
    conn.commit();
  }
  EXPECT_EQ(device.call("delete_session", Json::array({too_large})),
            error_result("Session id must be a whole number."));
  EXPECT_EQ(refusal_words(add(device, cash("2024-01-02", 1, 2, {{"field_size", too_large}}))),
            error_result("Field size must be a whole number."));
  // One remaining record covers both refusals: the delete did not hit id -1 and the second add
  // stored nothing.
  Json all = device.call("get_sessions", Json::array({nullptr}));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["id"], -1);
}

TEST(Records, LockedDatabaseFailsWithTheEngineMessageAndWritesNothing) {
  LocalDevice device;
  Connection holder(device.db_file);
  // The insert opens a transaction that stays open until the rollback below, so the add meets a
  // held lock for its whole wait.
  holder.exec("INSERT INTO settings(key,value) VALUES('hold','lock')");  // takes the write lock
  Json result = add(device, cash("2024-01-01", 1, 2));  // waits out the busy timeout
  EXPECT_EQ(result, error_result("database is locked"));
  holder.rollback();
  // Read after the lock is released, so a write that was merely postponed would show up here.
  EXPECT_EQ(device.call("get_sessions", Json::array()).size(), 0u);
  EXPECT_EQ(device.nudges, 0);
}
