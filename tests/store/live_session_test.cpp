// The live session timer over the program's own assembly, with the clock set
// by hand: start, breaks, stop into a record, a restart of the program in
// between, discard, and the changes that must be refused.
#include <gtest/gtest.h>

#include "base/calendar.hpp"

#include <cstdlib>
#include <ctime>
#include <optional>

#include "base/result.hpp"
#include "store/db.hpp"
#include "tests/support/refusal.hpp"
#include "tests/support/local_device.hpp"
#include "tests/support/zone_guard.hpp"

using namespace varnio;
using varnio::testing::refusal_words;
using varnio::testing::LocalDevice;
using varnio::testing::paths_in;
using varnio::testing::TempDir;
using varnio::testing::ZoneGuard;

namespace {

// The clock the tests set counts milliseconds, while the timer answers in seconds. Advancing by 40
// * MINUTE is 2,400,000 ms and reads back as 40 * 60 = 2400 playing seconds, so the expected
// values multiply by 60 and not by this constant.
constexpr int64_t MINUTE = 60 * 1000;

// 2026-03-14T18:45:00Z. In the zone set below (UTC+5:30) that is 00:15 on
// 2026-03-15: the record's date is the local date of the start.
constexpr int64_t START = 1773513900000;

// Arguments travel as one JSON array, by position; an operation that takes none gets an empty
// array. A refused change comes back as an ordinary result value, so callers must look at the
// answer to notice a failure.
Json call(App& app, const std::string& op, Json args = Json::array()) { return app.api->call(op, std::move(args)); }

// The operation takes a single object, so the fields are wrapped in an array of one. The check is
// an EXPECT because an ASSERT can only be used in a function that returns void; after a failed
// start the test therefore runs on and reports its later mismatches too.
Json timer_started(App& app, const Json& fields) {
  Json result = call(app, "start_live_session", Json::array({fields}));
  EXPECT_TRUE(is_ok(result)) << result.dump();
  return result;
}

// A failure here is reported at the line of this helper and not at the caller's, so the message
// carries the operation's name to tell the calls apart.
void expect_ok(App& app, const std::string& op, Json args = Json::array()) {
  Json result = call(app, op, std::move(args));
  EXPECT_TRUE(is_ok(result)) << op << ": " << result.dump();
}

// Reads the row over a connection of its own, so it sees what has been committed to the file and
// not what the program holds in memory. No row gives nullopt, which stays distinct from a row with
// empty text.
std::optional<std::string> stored_row(const std::string& db_file) {
  Connection conn(db_file);
  Statement row = conn.prepare("SELECT value FROM settings WHERE key='live_session'");
  if (!row.step()) return std::nullopt;
  return row.text(0);
}

// COUNT(*) gives exactly one row even for an empty table, so the result of step is not looked at.
// The query has no condition: a record in any state counts, and 0 means the table is truly empty.
int64_t record_count(const std::string& db_file) {
  Connection conn(db_file);
  Statement count = conn.prepare("SELECT COUNT(*) FROM sessions");
  count.step();
  return count.int64(0);
}

}  // namespace

// The whole run is 40 min of play, 15 of break, 20 of play, 5 of break and 23 min 24 s of play.
// That makes 83 min 24 s played and 20 min of breaks, and each reading below checks a prefix of
// these sums.
TEST(LiveSession, BreaksAreLeftOutAndStopFillsTheRecord) {
  // A POSIX zone string counts westward, so the minus sign puts this zone ahead of UTC: 18:45 plus
  // 5:30 is 00:15 the next day. The guard has to be in place before the timer starts, since the
  // date and start time are worked out in local time.
  ZoneGuard zone("XST-5:30");
  LocalDevice d;
  App& app = *d.app;
  // With no timer the answer is a bare JSON null, not a result object with an empty member.
  EXPECT_EQ(call(app, "get_live_session"), Json(nullptr));

  app.clock.set_ms(START);
  Json started = timer_started(app, {{"type", "Cash"}, {"location", "  Bellagio "}, {"buy_in", "200"}});
  // The whole object is compared, so an extra member would fail as well as a wrong one. The
  // location has lost its outer spaces and the text "200" has become a number. The counters are
  // all 0 because the clock has not moved since the start.
  EXPECT_EQ(started["live_session"],
            (Json{{"type", "Cash"}, {"location", "Bellagio"}, {"buy_in", 200.0}, {"date", "2026-03-15"},
                  {"start_time", "00:15"}, {"started_at", "2026-03-14T18:45:00.000Z"}, {"on_break", false},
                  {"break_started_at", nullptr}, {"playing_seconds", 0}, {"break_seconds", 0},
                  {"current_break_seconds", 0}}));

  app.clock.advance_ms(40 * MINUTE);
  expect_ok(app, "pause_live_session");
  app.clock.advance_ms(15 * MINUTE);
  // Read in the middle of a break: the break under way is already part of break_seconds, though it
  // has not been closed by a resume. Its start is 18:45 plus 40 minutes, 19:25 UTC.
  Json on_break = call(app, "get_live_session");
  EXPECT_EQ(on_break["on_break"], true);
  EXPECT_EQ(on_break["break_started_at"], "2026-03-14T19:25:00.000Z");
  EXPECT_EQ(on_break["playing_seconds"], 40 * 60) << "a break is not playing time";
  EXPECT_EQ(on_break["break_seconds"], 15 * 60);
  EXPECT_EQ(on_break["current_break_seconds"], 15 * 60);

  expect_ok(app, "resume_live_session");
  app.clock.advance_ms(20 * MINUTE);
  expect_ok(app, "pause_live_session");
  app.clock.advance_ms(5 * MINUTE);
  // The two break figures part here: break_seconds is the finished 15 minutes plus the current 5,
  // while current_break_seconds holds only the 5.
  Json second_break = call(app, "get_live_session");
  EXPECT_EQ(second_break["playing_seconds"], 60 * 60);
  EXPECT_EQ(second_break["break_seconds"], 20 * 60) << "breaks add up";
  EXPECT_EQ(second_break["current_break_seconds"], 5 * 60);

  expect_ok(app, "resume_live_session");
  app.clock.advance_ms(23 * MINUTE + 24 * 1000);
  Json playing = call(app, "get_live_session");
  EXPECT_EQ(playing["on_break"], false);
  EXPECT_EQ(playing["playing_seconds"], 83 * 60 + 24);
  EXPECT_EQ(playing["break_seconds"], 20 * 60);
  EXPECT_EQ(playing["current_break_seconds"], 0);

  // 1 h 23 min 24 s of play is 1.39 hours.
  Json stopped = call(app, "stop_live_session");
  // This object is first the expected proposal and then, with a cash-out added, the record that is
  // saved. The 83 min 24 s are 5004 seconds, and 5004 / 3600 is exactly 1.39.
  Json fields{{"date", "2026-03-15"}, {"start_time", "00:15"}, {"hours", 1.39},
              {"type", "Cash"},       {"location", "Bellagio"}, {"buy_in", 200.0}};
  EXPECT_EQ(stopped, ok_result({{"fields", fields}}));

  // Stopping only proposes the record: the timer runs on (the dialog may be cancelled).
  app.clock.advance_ms(MINUTE);
  EXPECT_EQ(call(app, "get_live_session")["playing_seconds"], 84 * 60 + 24);
  EXPECT_EQ(record_count(d.db_file), 0);
  EXPECT_EQ(d.nudges, 0) << "the timer itself never syncs";

  // The proposal has no cash-out, as the timer cannot know it, and a save without one is refused.
  // It must be filled in between stop and save.
  fields["cash_out"] = 450;
  EXPECT_EQ(call(app, "save_live_session", Json::array({fields})), ok_result());
  EXPECT_EQ(call(app, "get_live_session"), Json(nullptr));
  // The save removes the row itself, so a program opened later would find no timer to go on with.
  EXPECT_FALSE(stored_row(d.db_file));
  EXPECT_EQ(d.nudges, 1);
  // A null filter asks for all records. The size is asserted before records[0] is read, because
  // indexing an empty array would be invalid.
  Json records = call(app, "get_sessions", Json::array({nullptr}));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["date"], "2026-03-15");
  EXPECT_EQ(records[0]["hours"], 1.39);
  EXPECT_EQ(records[0]["buy_in"], 200.0);
  EXPECT_EQ(records[0]["cash_out"], 450.0);
  EXPECT_EQ(records[0]["location"], "Bellagio");
  // Logged when it was saved, by the program's clock, as from the timer.
  EXPECT_EQ(records[0]["logged_at"], iso_of_ms(app.clock.now_ms()));
  EXPECT_EQ(records[0]["logged_how"], "timer");

  // The record is saved once: a second save finds no timer and adds nothing.
  EXPECT_EQ(call(app, "save_live_session", Json::array({fields})), error_result("No live session is running."));
  EXPECT_EQ(record_count(d.db_file), 1);
}

// The three blocks are three runs of the program on one directory. The end of a block destroys the
// app, so whatever the next block sees must have come from the file. The timeline is play from 0
// to 30 minutes, a break to 150 and play to 170.
TEST(LiveSession, SurvivesARestartOfTheProgram) {
  ZoneGuard zone("XST-5:30");
  TempDir dir;
  // Assembles a new program over the same directory at each call. A new program has its own clock,
  // which is why each block sets the time again before it reads the timer.
  auto open_program = [&dir] { return assemble_app(paths_in(dir.path()), BackendConfig::built_in(), nullptr, [](auto&) {}); };
  {
    auto app = open_program();
    app->clock.set_ms(START);
    timer_started(*app, {{"type", "Tournament"}});
    app->clock.advance_ms(30 * MINUTE);
    expect_ok(*app, "pause_live_session");
  }
  {
    // Closed on a break and opened 2 hours later: the break is still on.
    auto app = open_program();
    // The break began at minute 30 and it is now minute 150, so 120 minutes of break have passed,
    // all of them while the program was closed. Elapsed time must come from stored moments, not
    // from a counter that runs with the program.
    app->clock.set_ms(START + 150 * MINUTE);
    Json timer = call(*app, "get_live_session");
    EXPECT_EQ(timer["on_break"], true);
    EXPECT_EQ(timer["playing_seconds"], 30 * 60);
    EXPECT_EQ(timer["break_seconds"], 120 * 60);
    expect_ok(*app, "resume_live_session");
    expect_ok(*app, "update_live_session", Json::array({{{"buy_in", 55}, {"location", "Online"}}}));
  }
  {
    auto app = open_program();
    app->clock.set_ms(START + 170 * MINUTE);  // 20 minutes after the resume
    // Play is 30 minutes before the break and 20 after it: 50 / 60 = 0.8333, given as 0.83. Type
    // comes from the first run, location and buy-in from the update in the second.
    EXPECT_EQ(call(*app, "stop_live_session")["fields"],
              (Json{{"date", "2026-03-15"}, {"start_time", "00:15"}, {"hours", 0.83}, {"type", "Tournament"},
                    {"location", "Online"}, {"buy_in", 55.0}}));
  }
}

// All cases act on one timer in the order listed, so each row's expected values are the state
// built up by the rows before it. A row cannot be moved or removed without looking at those that
// follow.
TEST(LiveSession, UpdateChangesOnlyTheMembersGiven) {
  LocalDevice d;
  App& app = *d.app;
  app.clock.set_ms(START);
  timer_started(app, {{"type", "Cash"}, {"location", "Aria"}, {"buy_in", 100}});
  app.clock.advance_ms(10 * MINUTE);

  struct Case {
    Json change;
    Json type, location, buy_in;
  };
  // For the buy-in, empty text and null both clear the value, while 0 is a real amount and stays
  // 0.0. A null location becomes empty text, not null. The empty object is accepted and changes
  // nothing, so the last two rows expect the same state.
  const Case cases[] = {
      {{{"buy_in", "300.5"}}, "Cash", "Aria", 300.5},
      {{{"location", " Wynn "}}, "Cash", "Wynn", 300.5},
      {{{"type", "Tournament"}, {"buy_in", ""}}, "Tournament", "Wynn", nullptr},
      {{{"buy_in", 0}}, "Tournament", "Wynn", 0.0},
      {{{"location", nullptr}, {"buy_in", nullptr}}, "Tournament", "", nullptr},
      {Json::object(), "Tournament", "", nullptr},
  };
  for (const auto& c : cases) {
    Json result = call(app, "update_live_session", Json::array({c.change}));
    // Asserted, not expected: once a change has failed, every later row would be compared against
    // a state that was not reached.
    ASSERT_TRUE(is_ok(result)) << c.change.dump() << " " << result.dump();
    Json timer = call(app, "get_live_session");
    EXPECT_EQ(timer["type"], c.type) << c.change.dump();
    EXPECT_EQ(timer["location"], c.location) << c.change.dump();
    EXPECT_EQ(timer["buy_in"], c.buy_in) << c.change.dump();
    // The update answers with the timer as it now stands. The clock does not move inside the loop,
    // so this answer and a separate read must agree in every member, counters included.
    EXPECT_EQ(result["live_session"], timer);
    EXPECT_EQ(timer["playing_seconds"], 600) << "an update leaves the clock alone";
  }
}

TEST(LiveSession, DiscardEndsTheTimerWithoutARecord) {
  LocalDevice d;
  App& app = *d.app;
  app.clock.set_ms(START);
  timer_started(app, {{"type", "Cash"}, {"buy_in", 100}});
  // Long enough that anything left of the discarded timer would show below: the new one must read
  // 300 seconds after five minutes, where the old start would give 95 minutes, or 5700.
  app.clock.advance_ms(90 * MINUTE);
  EXPECT_EQ(call(app, "discard_live_session"), ok_result());
  EXPECT_EQ(call(app, "get_live_session"), Json(nullptr));
  EXPECT_EQ(record_count(d.db_file), 0);
  EXPECT_EQ(d.nudges, 0);

  // A new timer starts from its own start.
  timer_started(app, {{"type", "Cash"}});
  app.clock.advance_ms(5 * MINUTE);
  EXPECT_EQ(call(app, "get_live_session")["playing_seconds"], 300);
}

// Every case gets a program of its own, brought to a known state. The stored row, the timer as
// read and the number of records are then compared around the refused call, so a change that is
// refused but half written is caught.
TEST(LiveSession, RefusedChangesLeaveEverythingAsItWas) {
  const Json running = Json::array({"start"});
  const Json on_break = Json::array({"start", "pause"});
  const Json none = Json::array();
  const std::string none_running = "No live session is running.";
  struct Case {
    Json before;  // steps taken first: "start" (a Cash timer with a buy-in) and "pause"
    std::string op;
    Json args;
    std::string error;
  };
  // Where a case is about the timer's state, its arguments are otherwise acceptable: the save
  // without a timer carries a complete record, so the missing timer is what it is refused for. The
  // save without a cash-out does have a running timer, for the same reason.
  const Case cases[] = {
      {none, "pause_live_session", Json::array(), none_running},
      {none, "resume_live_session", Json::array(), none_running},
      {none, "stop_live_session", Json::array(), none_running},
      {none, "update_live_session", Json::array({{{"buy_in", 5}}}), none_running},
      {none, "discard_live_session", Json::array(), none_running},
      {none, "save_live_session",
       Json::array({{{"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2}, {"date", "2026-03-15"}}}), none_running},
      {running, "start_live_session", Json::array({{{"type", "Cash"}}}),
       "A live session is already running; stop or discard it before starting another."},
      {on_break, "start_live_session", Json::array({{{"type", "Cash"}}}),
       "A live session is already running; stop or discard it before starting another."},
      {running, "resume_live_session", Json::array(), "The live session is not on a break."},
      {on_break, "pause_live_session", Json::array(), "The live session is already on a break."},
      {none, "start_live_session", Json::array({Json::object()}), "Type required."},
      {none, "start_live_session", Json::array({{{"type", "  "}}}), "Type required."},
      {none, "start_live_session", Json::array({nullptr}), "Expected a live session object."},
      {none, "start_live_session", Json::array({{{"type", 3}}}), "Type must be text."},
      {none, "start_live_session", Json::array({{{"type", "Cash"}, {"location", 7}}}), "Location must be text."},
      {none, "start_live_session", Json::array({{{"type", "Cash"}, {"buy_in", "a lot"}}}),
       "Buy-in must be a number."},
      {running, "update_live_session", Json::array({{{"buy_in", "a lot"}}}), "Buy-in must be a number."},
      {running, "update_live_session", Json::array({{{"type", ""}}}), "Type required."},
      {on_break, "update_live_session", Json::array({"Cash"}), "Expected a live session object."},
      // A record the add dialog would refuse is refused here too, and the timer stays.
      {running, "save_live_session", Json::array({{{"type", "Cash"}, {"buy_in", 1}, {"date", "2026-03-15"}}}),
       "Cash-out required."},
  };
  for (const auto& c : cases) {
    LocalDevice d;
    App& app = *d.app;
    app.clock.set_ms(START);
    // Each step is followed by a minute, so the counters are not zero when the call is made. After
    // "start" alone there are 60 seconds of play; after "start" and "pause" there are 60 of play
    // and 60 of break.
    for (const auto& step : c.before) {
      if (step == "start") timer_started(app, {{"type", "Cash"}, {"buy_in", 100}});
      if (step == "pause") expect_ok(app, "pause_live_session");
      app.clock.advance_ms(MINUTE);
    }
    // Taken before the call and compared after it with the clock standing still, so any difference
    // is the call's doing. Without a timer both are empty, and must still be empty afterwards.
    std::optional<std::string> row = stored_row(d.db_file);
    Json timer = call(app, "get_live_session");

    EXPECT_EQ(refusal_words(call(app, c.op, c.args)), error_result(c.error)) << c.op << " after " << c.before.dump();
    EXPECT_EQ(stored_row(d.db_file), row) << c.op << " after " << c.before.dump();
    EXPECT_EQ(call(app, "get_live_session"), timer) << c.op << " after " << c.before.dump();
    EXPECT_EQ(record_count(d.db_file), 0) << c.op << " after " << c.before.dump();
  }
}

TEST(LiveSession, AnUnreadableRowFailsTheReadAndCanBeDiscarded) {
  LocalDevice d;
  {
    // The row is valid JSON but has no start, so it can be parsed and still not be a timer. It
    // must be committed before the program reads it, since another connection sees only committed
    // data.
    Connection conn(d.db_file);
    conn.exec("INSERT INTO settings(key,value) VALUES('live_session','{\"type\":\"Cash\"}')");
    conn.commit();
  }
  // The read throws where it could have answered null, because null means that no timer is
  // running. The changes answer with a message instead, and discard has to work on a row that
  // nothing else can read, as it is the way out that message names.
  EXPECT_THROW(d.call("get_live_session"), std::exception);
  EXPECT_EQ(d.call("pause_live_session"),
            error_result("The stored live session cannot be read; discard it to start a new one."));
  EXPECT_EQ(d.call("discard_live_session"), ok_result());
  EXPECT_EQ(d.call("get_live_session"), Json(nullptr));
}

TEST(LiveSession, AClockSetBackNeverGivesNegativeTime) {
  LocalDevice d;
  App& app = *d.app;
  app.clock.set_ms(START);
  timer_started(app, {{"type", "Cash"}});
  // Ten minutes before the start: the plain difference would be -600 seconds, and it is held at 0
  // both in the reading and in the proposed hours.
  app.clock.set_ms(START - 10 * MINUTE);
  EXPECT_EQ(call(app, "get_live_session")["playing_seconds"], 0);
  EXPECT_EQ(call(app, "stop_live_session")["fields"]["hours"], 0.0);
}

// Stored timers whose numbers no clock of the program could have written: a
// start outside its range, a break under way before the start or beyond the
// range, finished breaks that are negative or longer than the range allows,
// numbers that are not whole or beyond 64 bits. Each is unreadable (never a
// year −292275, trillions of hours or an overflow); the edges of the range
// still read.
TEST(LiveSession, StoredNumbersOutOfRangeAreUnreadable) {
  const std::string unreadable = "The stored live session cannot be read; discard it to start a new one.";
  // The numbers are kept as text and pasted into the stored JSON as they are written. An int64_t
  // could not hold 1e300, a fraction or 18446744073709551615, and "null" stands for no break under
  // way.
  struct Case {
    const char* started_at;
    const char* break_ms;
    const char* break_started_at;
    bool readable;
  };
  // The edges are tested from both sides: -62135596800000 and 253402300799999 are read, one
  // millisecond further out is not. In the fourth row 60000 ms of finished breaks meet a break
  // that began 60000 ms after the start, which leaves exactly 0 of play and is still accepted.
  const Case cases[] = {
      {"1773513900000", "0", "null", true},
      {"-62135596800000", "0", "null", true},                    // 0001-01-01
      {"253402300799999", "0", "253402300799999", true},          // 9999-12-31, on a break at once
      {"1773513900000", "60000", "1773513960000", true},
      {"1e300", "0", "null", false},
      {"1773513900000.5", "0", "null", false},
      {"-62135596800001", "0", "null", false},
      {"253402300800000", "0", "null", false},
      {"-9223372036854775808", "0", "null", false},
      {"9223372036854775807", "0", "null", false},
      {"18446744073709551615", "0", "null", false},
      {"1773513900000", "0", "9223372036854775807", false},
      {"1773513900000", "0", "-9223372036854775808", false},
      {"1773513900000", "0", "1773513899999", false},              // a break before the start
      {"1773513900000", "-1", "null", false},
      {"1773513900000", "-9223372036854775808", "null", false},
      {"1773513900000", "9223372036854775807", "null", false},
      {"1773513900000", "1e300", "null", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.started_at) + " / " + c.break_ms + " / " + c.break_started_at);
    LocalDevice d;
    // The clock stands at START for every row, so the timer that starts in 9999 lies in the
    // future. It is readable all the same, and its playing time must be held at 0.
    d.app->clock.set_ms(START);
    {
      Connection conn(d.db_file);
      conn.prepare("INSERT INTO settings(key,value) VALUES('live_session',?)")
          .bind(1, std::string("{\"type\":\"Cash\",\"location\":\"\",\"buy_in\":null,\"date\":\"2026-03-14\","
                               "\"start_time\":\"18:45\",\"started_at_ms\":") +
                       c.started_at + ",\"break_ms\":" + c.break_ms + ",\"break_started_at_ms\":" +
                       c.break_started_at + "}")
          .run();
      conn.commit();
    }
    if (c.readable) {
      Json timer = d.call("get_live_session");
      // Only the sign is checked, because the readable rows span everything from no time at all to
      // some two thousand years.
      EXPECT_GE(timer["playing_seconds"].get<int64_t>(), 0);
      Json stopped = d.call("stop_live_session");
      ASSERT_TRUE(is_ok(stopped)) << stopped.dump();
      EXPECT_GE(stopped["fields"]["hours"].get<double>(), 0.0);
    } else {
      EXPECT_THROW(d.call("get_live_session"), std::exception);
      EXPECT_EQ(d.call("stop_live_session"), error_result(unreadable));
      // Most of these rows have no break under way, for which a resume would otherwise be refused
      // as not on a break. The message shows that the row is judged before the state of the break
      // is.
      EXPECT_EQ(d.call("resume_live_session"), error_result(unreadable));
      EXPECT_EQ(d.call("discard_live_session"), ok_result());
    }
  }
}

// A clock read at the ends of the 64-bit range meets a readable timer without
// overflowing: times are held at zero or at the largest value, and the timer
// stays readable after a break taken at such a reading.
TEST(LiveSession, AClockAtTheEndsOfItsRangeNeverOverflows) {
  // Taking START from the low reading would go below the smallest 64-bit value, so a plain
  // subtraction would overflow there, which is undefined for signed numbers in C++.
  for (int64_t far : {INT64_MAX, INT64_MIN + 1}) {
    SCOPED_TRACE(far);
    LocalDevice d;
    App& app = *d.app;
    app.clock.set_ms(START);
    timer_started(app, {{"type", "Cash"}});
    app.clock.set_ms(far);
    Json timer = call(app, "get_live_session");
    EXPECT_GE(timer["playing_seconds"].get<int64_t>(), 0);
    expect_ok(app, "pause_live_session");
    // The clock jumps to the opposite end during the break. From one end to the other is about
    // twice INT64_MAX, so the length of the break does not fit either and has to be held. The stop
    // then shows that what the resume stored can still be read.
    app.clock.set_ms(far == INT64_MAX ? INT64_MIN + 1 : INT64_MAX);
    expect_ok(app, "resume_live_session");
    EXPECT_TRUE(is_ok(call(app, "stop_live_session")));
  }
}

// The start asks what is played: the game and the stakes stay with the timer
// through a restart and come back in the proposed record; a timer without
// them answers as it did before they existed.
TEST(LiveSession, TheGameAndStakesAskedAtTheStartComeBackAtTheStop) {
  ZoneGuard zone("XST-5:30");
  TempDir dir;
  auto open_program = [&dir] { return assemble_app(paths_in(dir.path()), BackendConfig::built_in(), nullptr, [](auto&) {}); };
  {
    auto app = open_program();
    app->clock.set_ms(START);
    // Game and stakes are trimmed like the location, and the buy-in may carry a currency sign:
    // "$300" is proposed as 300.0 below.
    Json started = timer_started(*app, {{"type", "Cash"}, {"game", " PLO "}, {"stakes", " 1/2 "}, {"buy_in", "$300"}});
    EXPECT_EQ(started["live_session"]["game"], "PLO");
    EXPECT_EQ(started["live_session"]["stakes"], "1/2");
  }
  {
    auto app = open_program();
    app->clock.set_ms(START + 90 * MINUTE);
    Json fields = call(*app, "stop_live_session")["fields"];
    // A location that was not given is proposed as empty text, whereas game and stakes appear only
    // when they are set. The 90 minutes are 1.5 hours, all of them before or between runs of the
    // program.
    EXPECT_EQ(fields, (Json{{"date", "2026-03-15"}, {"start_time", "00:15"}, {"hours", 1.5}, {"type", "Cash"}, {"location", ""},
                            {"buy_in", 300.0}, {"game", "PLO"}, {"stakes", "1/2"}}));
    // The stop left the timer running, so it can still be changed. Null and empty text both clear
    // these two, and a cleared one is absent from the answer, not present as null, which is why
    // contains is asked.
    expect_ok(*app, "update_live_session", Json::array({{{"stakes", nullptr}, {"game", ""}}}));
    EXPECT_FALSE(call(*app, "get_live_session").contains("stakes"));
    EXPECT_FALSE(call(*app, "get_live_session").contains("game"));
    Json refused = call(*app, "update_live_session", Json::array({{{"stakes", 12}}}));
    EXPECT_FALSE(is_ok(refused));
  }
}
