// Devices and the server end with the same records, or the program says
// why not: records that move while a pull pages, clocks that are hours off,
// equal stamps, a record too large for an answer, server rows that break the
// reading rules, answers of the wrong shape, a server clock fault, refusals
// and messages of any size.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "base/clock.hpp"
#include "base/result.hpp"
#include "store/db.hpp"
#include "fake_backend.hpp"
#include "store/schema.hpp"
#include "sync/timestamps.hpp"
#include "tests/support/refusal.hpp"
#include "tests/support/sync_devices.hpp"

namespace varnio {
namespace {

using testing::refusal_words;

using fake::FakeBackend;
using testing::quick_config;
using testing::SyncDevice;

constexpr const char* SESSIONS = "/rest/v1/sessions";

int64_t now_ms() { return ms_from_stamp(Json(now_iso())); }

class SyncConvergence : public ::testing::Test {
 protected:
  void SetUp() override {
    fb.start();
    fb.create_user(account, "pw");
  }
  // Cases of one test that need a server of their own start a new account.
  void next_account(const std::string& name) {
    account = name + "@b.c";
    fb.create_user(account, "pw");
  }
  std::unique_ptr<SyncDevice> device(BackendConfig config) {
    auto d = std::make_unique<SyncDevice>(config);
    d->sign_in(account);
    return d;
  }
  std::unique_ptr<SyncDevice> device() { return device(quick_config(fb)); }
  // A server record as another device would have pushed it; `fields` go
  // over the defaults as given, past the server's checks.
  void put(const std::string& uuid, const std::string& updated_at, const Json& fields = Json::object()) {
    Json row = {{"uuid", uuid},     {"user_id", *fb.user_id(account)}, {"updated_at", updated_at},
                {"deleted", false}, {"type", "Cash"},                  {"buy_in", 10.0},
                {"cash_out", 20.0}, {"location", "Club"},              {"date", "2024-01-01"}};
    for (const auto& [key, value] : fields.items()) row[key] = value;
    fb.put_row(row);
  }
  // The account's server rows in the shape of SyncDevice::records(), synced_at aside.
  std::map<std::string, Json> server_records() {
    std::map<std::string, Json> out;
    for (const Json& row : fb.rows()) {
      if (row["user_id"] != *fb.user_id(account)) continue;
      Json record = Json::object();
      for (const char* column : SYNC_COLUMNS) record[column] = row[column];
      record["updated_at"] = stamp_from_ms(ms_from_stamp(row["updated_at"]));
      record["deleted"] = row["deleted"] == true ? 1 : 0;
      out[row["uuid"].get<std::string>()] = record;
    }
    return out;
  }
  Json server_row(const std::string& uuid) {
    for (const Json& row : fb.rows())
      if (row["uuid"] == uuid) return row;
    return nullptr;
  }
  static std::map<std::string, Json> without_synced_at(std::map<std::string, Json> records) {
    for (auto& [uuid, record] : records) record.erase("synced_at");
    return records;
  }
  // Every device holds what the server holds, and nothing is pending.
  void expect_converged(std::initializer_list<SyncDevice*> devices) {
    for (SyncDevice* d : devices) {
      EXPECT_EQ(without_synced_at(d->records()), server_records());
      EXPECT_EQ(d->pending(), 0);
    }
  }
  static Json run_ok(SyncDevice& d) {
    Json result = d.sync->run();
    EXPECT_TRUE(result["ok"]) << result.dump();
    return result;
  }
  // The requests of one method to the table.
  size_t requests(const std::string& method) {
    size_t count = 0;
    for (const auto& r : fb.requests_to(SESSIONS)) count += r.method == method;
    return count;
  }

  std::string account = "a@b.c";
  FakeBackend fb;
};

// Another device rewrites records of the first page while a first pull pages
// through a large log: the rewritten records move to the end of the order.
// Paged by offset, every record after them would shift back and the next
// page would start past records never sent.
TEST_F(SyncConvergence, RecordsRewrittenWhileAPullPagesAreNeitherSkippedNorLost) {
  struct Case {
    const char* name;
    std::vector<int> rewritten;  // positions in the received order
    bool deleted;
  };
  const Case cases[] = {
      {"three records of the first page edited", {10, 200, 499}, false},
      {"one record of the first page edited", {0}, false},
      {"five records deleted", {1, 2, 3, 300, 700}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    next_account(c.name);
    const int total = 1200;
    std::vector<std::string> uuids;
    for (int i = 0; i < total; ++i) {
      char received[40];
      std::snprintf(received, sizeof received, "2020-01-01T00:%02d:%02d.000Z", i / 60, i % 60);
      uuids.push_back(new_uuid());
      put(uuids.back(), "2020-01-01T00:00:00Z", {{"received_at", received}, {"buy_in", i}});
    }
    auto d = device();
    // Before the second page: the other device's writes land.
    fb.before_request("GET", SESSIONS, 1, [&] {
      for (int at : c.rewritten)
        put(uuids[static_cast<size_t>(at)], now_iso(), {{"buy_in", at}, {"cash_out", 999.0}, {"deleted", c.deleted}});
    });
    Json first = run_ok(*d);
    EXPECT_EQ(d->records().size(), static_cast<size_t>(total));
    run_ok(*d);  // and no later cycle has anything left to bring
    expect_converged({d.get()});
  }
}

// Keys that hold the filter syntax's own characters page and read back as
// any other: a server holds whatever uuid a device once sent.
TEST_F(SyncConvergence, KeysWithTheFiltersOwnCharactersPageAndReadBack) {
  const std::vector<std::string> uuids = {"a,b", "c)d", "e(f", "g\"h", "i\\j", "k.l:m", "plain"};
  for (const std::string& uuid : uuids) put(uuid, "2024-01-01T00:00:00Z", {{"received_at", "2021-01-01T00:00:00Z"}});
  fb.set_max_rows(1);  // every page after the first starts after one of them
  auto d = device();
  Json result = run_ok(*d);
  EXPECT_EQ(result["pulled"], static_cast<int>(uuids.size()));
  expect_converged({d.get()});

  // Each edited past the operations with an older stamp, out of the next
  // pull's reach: the server keeps its versions, and reading them back
  // names every odd key.
  d->exec("UPDATE sessions SET cash_out=1, updated_at='2023-01-01T00:00:00.000Z'");
  d->exec("UPDATE settings SET value='2022-01-01T00:00:00.000Z' WHERE key='sync_received_at'");
  Json pushed = run_ok(*d);
  EXPECT_EQ(pushed["server_kept"], static_cast<int>(uuids.size()));
  expect_converged({d.get()});
}

// A clock hours off on one device: the edit of a record stamped by a fast
// clock, made on a device whose clock is right, still wins everywhere.
TEST_F(SyncConvergence, AnEditBeatsTheVersionItEditsWhateverTheClocks) {
  auto fast = device(), right = device();
  int64_t id = fast->add("Cash", 10, 20);
  fast->exec("UPDATE sessions SET updated_at='" + stamp_from_ms(now_ms() + 2 * 3600000) + "' WHERE id=" +
             std::to_string(id));  // its clock: two hours fast
  run_ok(*fast);
  run_ok(*right);
  Json edited = right->call("update_session", {right->call("get_sessions", {nullptr})[0]["id"],
                                               {{"type", "Cash"}, {"buy_in", 10}, {"cash_out", 300}, {"date", "2024-05-01"}}});
  ASSERT_EQ(edited, ok_result());
  run_ok(*right);
  run_ok(*fast);
  expect_converged({fast.get(), right.get()});
  EXPECT_EQ(server_records().begin()->second["cash_out"], 300.0);

  // A deletion on the right clock beats the fast one's stamp as well.
  ASSERT_EQ(right->call("delete_session", {right->call("get_sessions", {nullptr})[0]["id"]}), ok_result());
  run_ok(*right);
  run_ok(*fast);
  expect_converged({fast.get(), right.get()});
  EXPECT_EQ(server_records().begin()->second["deleted"], 1);
}

// A push the server's guard skips (it holds a version that wins) is
// answered 201 all the same. The device learns it from the rows the answer
// names, takes the server's version as a pull would and says so.
TEST_F(SyncConvergence, APushTheServerKeptItsOwnVersionForTakesTheServersVersion) {
  struct Case {
    const char* name;
    int64_t edit_offset_ms;   // the edit's stamp, from now
    bool race;                // another device's later edit lands between the pull and the push
    double server_cash_out;   // the version every side ends with
  };
  const Case cases[] = {
      {"an edit stamped by a clock behind the version it edits", 0, false, 20},
      {"another device's newer edit lands between the pull and the push", 3 * 3600000, true, 777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    next_account(c.race ? "race" : "behind");
    auto fast = device(), d = device();
    fast->add("Cash", 10, 20);
    fast->exec("UPDATE sessions SET updated_at='" + stamp_from_ms(now_ms() + 2 * 3600000) + "'");  // two hours fast
    run_ok(*fast);
    run_ok(*d);
    const std::string uuid = d->records().begin()->first;
    // Received well before the device's next pull, whose rewind would
    // otherwise bring the server's version before the push.
    Json row = server_row(uuid);
    row["received_at"] = stamp_from_ms(now_ms() - 3600000);
    fb.put_row(row);
    // An edit made past the operations (as a version without the stamp rule would make it).
    d->exec("UPDATE sessions SET cash_out=111, updated_at='" + stamp_from_ms(now_ms() + c.edit_offset_ms) + "'");
    if (c.race)
      fb.before_request("POST", SESSIONS, 0, [&, uuid] {
        put(uuid, stamp_from_ms(now_ms() + 4 * 3600000), {{"buy_in", 10.0}, {"cash_out", 777.0}, {"date", "2024-05-01"}});
      });
    Json result = run_ok(*d);
    EXPECT_EQ(result["server_kept"], 1);
    EXPECT_EQ(result["conflicts"], 1);
    EXPECT_EQ(result["pushed"], 0);
    EXPECT_EQ(d->records().at(uuid)["cash_out"], c.server_cash_out);
    run_ok(*fast);
    expect_converged({d.get(), fast.get()});
  }
}

// Equal stamps with different contents: one order decides on the device as
// on the server, whichever side holds which version.
TEST_F(SyncConvergence, EqualStampsEndWithOneVersionEverywhere) {
  struct Case {
    const char* name;
    std::string local_set;  // SQL assignments on the device's dirty version
    Json server;            // the server's version's fields
    Json expected;          // fields of the version every side ends with
  };
  const Case cases[] = {
      {"the server's greater cash-out", "cash_out=300", {{"cash_out", 400.0}}, {{"cash_out", 400.0}, {"deleted", 0}}},
      {"the device's greater cash-out", "cash_out=500", {{"cash_out", 400.0}}, {{"cash_out", 500.0}, {"deleted", 0}}},
      {"a deletion beats a live version", "deleted=1, cash_out=1", {{"cash_out", 400.0}},
       {{"cash_out", 1.0}, {"deleted", 1}}},
      {"the first field that differs decides", "type='Tournament', cash_out=1", {{"cash_out", 900.0}},
       {{"type", "Tournament"}, {"cash_out", 1.0}}},
      {"null is lower than any text", "location=NULL", {{"location", ""}}, {{"location", ""}}},
      {"texts compare by their bytes", "location='Zebra'", {{"location", "\u00c4rger"}},
       {{"location", "\u00c4rger"}}},
      {"numbers compare as numbers", "hours=9", {{"hours", 10.0}}, {{"hours", 10.0}}},
      // The server's location and date on the device too, so that a later field decides.
      {"a later field decides: bounties", "location='Club', date='2024-01-01', bounties=9", {{"bounties", 7.0}},
       {{"bounties", 9.0}}},
      {"a later field decides: tags by their bytes", "location='Club', date='2024-01-01', tags='tilt'",
       {{"tags", "Tilt"}}, {{"tags", "tilt"}}},
      {"the last field decides: the wallet, null lowest", "location='Club', date='2024-01-01', wallet=NULL",
       {{"wallet", "w-b"}}, {{"wallet", "w-b"}}},
      {"the wallet by its bytes", "location='Club', date='2024-01-01', wallet='w-b'", {{"wallet", "W-c"}},
       {{"wallet", "w-b"}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    next_account("tie" + std::to_string(n++));
    auto a = device(), b = device();
    a->add("Cash", 10, 20);
    run_ok(*a);
    run_ok(*b);
    const std::string uuid = a->records().begin()->first;
    const std::string stamp = stamp_from_ms(now_ms() + 5000);
    a->exec("UPDATE sessions SET " + c.local_set + ", updated_at='" + stamp + "' WHERE uuid='" + uuid + "'");
    Json server = c.server;
    server["location"] = server.value("location", Json("Club"));
    put(uuid, stamp, server);
    run_ok(*a);
    run_ok(*b);
    run_ok(*a);
    expect_converged({a.get(), b.get()});
    for (const auto& [field, value] : c.expected.items()) EXPECT_EQ(server_records().at(uuid)[field], value) << field;
  }
}

// A record too large for one answer (a stray quote in a CSV cell does it):
// the pages around it shrink, it is skipped and named, the push still goes,
// and a fix made on the device that holds it reaches the server.
TEST_F(SyncConvergence, ARecordLargerThanAnAnswerIsSkippedAndTheCycleGoesOn) {
  BackendConfig small_cap = quick_config(fb);
  small_cap.max_answer_bytes = 256u << 10;
  const std::string huge(400u << 10, 'x');
  for (int i = 0; i < 300; ++i) put(new_uuid(), "2024-01-01T00:00:00Z", {{"buy_in", i}});
  auto holder = device(small_cap);
  // The holder imported it with an older version of the program, which had
  // no limit on locations, and pushed it to a server without checks.
  holder->exec("INSERT INTO sessions(type,buy_in,cash_out,location,date,uuid,updated_at,synced_at) VALUES('Cash',1,2,'" +
               huge + "','2024-01-01','huge','2024-01-01T00:00:00.000Z','2024-01-01T00:00:00.000Z')");
  put("huge", "2024-01-01T00:00:00.000Z", {{"location", huge}, {"buy_in", 1.0}, {"cash_out", 2.0}});
  for (int i = 0; i < 300; ++i) put(new_uuid(), "2024-01-01T00:00:00Z", {{"buy_in", 1000 + i}});
  holder->add("Cash", 5, 6);

  Json result = run_ok(*holder);
  EXPECT_EQ(result["pushed"], 1);
  EXPECT_EQ(result["unreadable"], 1);
  const std::string message = result["unreadable_message"].get<std::string>();
  EXPECT_NE(message.find("huge"), std::string::npos) << message;
  EXPECT_EQ(message.find("Offline"), std::string::npos) << message;
  EXPECT_EQ(holder->records().size(), 602u);

  // Shortened on the holder: the push after the pull takes it to the server,
  // and from there every device gets it.
  ASSERT_EQ(holder->call("update_session", {holder->call("get_sessions", {Json{{"location", huge}}})[0]["id"],
                                            {{"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2}, {"location", "Club"},
                                             {"date", "2024-01-01"}}}),
            ok_result());
  run_ok(*holder);
  auto other = device(small_cap);
  Json second = run_ok(*other);
  EXPECT_EQ(second["unreadable"], 0);
  expect_converged({holder.get(), other.get()});
  EXPECT_EQ(server_records().at("huge")["location"], "Club");
}

TEST_F(SyncConvergence, TypeAndLocationHaveLengthLimitsOnBothSides) {
  auto d = device();
  struct Case {
    Json fields;
    std::string error;  // "" when taken
  };
  const std::string ok_location(100, 'l'), ok_type = std::string(39, 't') + "é";
  const Case cases[] = {
      {{{"type", ok_type}, {"location", ok_location}}, ""},
      {{{"type", std::string(41, 't')}}, "Type must be at most 40 characters."},
      {{{"type", "Cash"}, {"location", std::string(101, 'l')}}, "Location must be at most 100 characters."},
      {{{"type", "Cash"}, {"location", std::string(99, 'l') + "\xF0\x9F\x82\xA1\xF0\x9F\x82\xA1"}},
       "Location must be at most 100 characters."},
  };
  for (const Case& c : cases) {
    Json fields = c.fields;
    fields["buy_in"] = 1;
    fields["cash_out"] = 2;
    fields["date"] = "2024-01-01";
    Json result = d->call("add_session", {fields});
    EXPECT_EQ(refusal_words(result), c.error.empty() ? ok_result() : error_result(c.error)) << fields.dump();
  }
  // The server refuses what the reading rules refuse (a record written past
  // them, by an older version of the program).
  d->exec("INSERT INTO sessions(type,buy_in,cash_out,location,date,uuid,updated_at) VALUES('Cash',1,2,'" +
          std::string(101, 'l') + "','2024-01-01','long','" + now_iso() + "')");
  Json result = run_ok(*d);
  EXPECT_EQ(result["pushed"], 1);
  EXPECT_EQ(result["refused"], 1);
  EXPECT_NE(result["refused_message"].get<std::string>().find("violates check constraint"), std::string::npos);
}

// Rows a server without checks may hold: none is applied, each is counted
// and the first named, and none stops the records after it or later cycles.
TEST_F(SyncConvergence, ServerRowsThatBreakTheReadingRulesAreNotApplied) {
  struct Case {
    const char* name;
    Json fields;
    const char* reason;
  };
  const Case cases[] = {
      {"an amount as text", {{"buy_in", "12"}}, "Buy-in must be a number."},
      {"NaN", {{"cash_out", "NaN"}}, "Cash-out must be a number."},
      {"an amount beyond the bound", {{"cash_out", 1e308}},
       "Cash-out must lie between -1,000,000,000,000 and 1,000,000,000,000."},
      {"a day that does not exist", {{"date", "2024-02-30"}}, "Date must be a real calendar date"},
      {"a five-digit year", {{"date", "99999-01-01"}}, "Date must be a real calendar date"},
      {"25:99", {{"start_time", "25:99"}}, "Start time must be a time of day"},
      // The reading rule takes these from the page and writes them as
      // "09:05"; from the server only the form itself is taken.
      {"a start time of one-digit hours", {{"start_time", "9:05"}}, "Start time must be a time of day"},
      {"a start time with a space before it", {{"start_time", " 09:05"}}, "Start time must be a time of day"},
      {"negative expenses", {{"expenses", -5.0}}, "Expenses must not be negative."},
      {"a 500-character game", {{"game", std::string(500, 'g')}}, "Game must be at most 40 characters."},
      {"deleted as text", {{"deleted", "yes"}}, "Deleted must be true or false."},
      {"a 41-character type", {{"type", std::string(41, 't')}}, "Type must be at most 40 characters."},
      {"no type", {{"type", nullptr}}, "Type required."},
      {"a field size with a fraction", {{"field_size", 12.5}}, "Field size must be a whole number."},
      {"a 65-character wallet", {{"wallet", std::string(65, 'w')}}, "Wallet must be at most 64 characters."},
      {"a wallet as a number", {{"wallet", 7}}, "Wallet must name a wallet."},
      // The fields after the notes are checked for their form as well.
      {"a finish position with a fraction", {{"finish_position", 2.5}}, "Finish position must be a whole number."},
      {"a straddle as text", {{"straddle", "3"}}, "Straddle must be a number."},
      {"entries as text", {{"entries", "2"}}, "Entries must be a whole number."},
      {"a bounty as text", {{"bounties", "1"}}, "Bounties must be a number."},
      {"tags as a list", {{"tags", Json::array({"a"})}}, "Tags must be text."},
      {"a zero character in the notes", {{"notes", std::string("a\0b", 3)}}, "Notes must not hold a NUL character (U+0000)."},
  };
  auto d = device();
  int hour = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Received an hour apart, so that the watermark's rewind leaves the
    // earlier cases' rows behind.
    char received[40];
    std::snprintf(received, sizeof received, "2021-01-01T%02d:00:00.000Z", hour);
    char after[40];  // past the bad row by more than the rewind
    std::snprintf(after, sizeof after, "2021-01-01T%02d:30:00.000Z", hour++);
    const std::string bad = new_uuid(), good = new_uuid();
    Json fields = c.fields;
    fields["received_at"] = received;
    put(bad, "2024-01-01T00:00:00Z", fields);
    put(good, "2024-01-01T00:00:00Z", {{"received_at", after}});
    Json result = run_ok(*d);
    EXPECT_EQ(result["applied"], 1);
    EXPECT_EQ(result["unreadable"], 1);
    const std::string message = result["unreadable_message"].get<std::string>();
    EXPECT_NE(message.find(bad), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_EQ(d->records().count(bad), 0u);
    EXPECT_EQ(d->records().count(good), 1u);
    EXPECT_EQ(d->call("sync_status")["unreadable_message"], message);
  }
  // A cycle that meets none says so.
  fb.clear_requests();
  d->exec("UPDATE settings SET value='2100-01-01T00:00:00.000Z' WHERE key='sync_received_at'");
  Json quiet = run_ok(*d);
  EXPECT_EQ(quiet["unreadable"], 0);
  EXPECT_EQ(quiet["unreadable_message"], nullptr);
}

// Answers of the wrong shape fail the cycle (and keep the watermark); none
// is reported as a success, and none is parsed past its bounds.
TEST_F(SyncConvergence, AnswersOfTheWrongShapeFailTheCycle) {
  struct Case {
    const char* name;
    std::string body;
    const char* error;
  };
  std::string deep(200000, '[');
  deep += std::string(200000, ']');
  std::string many = "[";
  for (int i = 0; i < 30000; ++i) many += i ? ",{}" : "{}";
  many += "]";
  const Case cases[] = {
      {"nested 200,000 deep", deep, "nested deeper than 64 levels"},
      {"30,000 empty objects for a page of 500", many, "more than the request can need"},
      {"a list of numbers", "[1,2,3]", "not a list of records"},
      {"an object", R"({"rows":[]})", "not a list of records"},
      {"a record without its key", R"([{"type":"Cash"}])", "not a list of records"},
  };
  auto d = device();
  d->add("Cash", 1, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fb.fail_next(SESSIONS, 200, c.body);
    Json result = d->sync->run();
    EXPECT_FALSE(result["ok"]) << result.dump().substr(0, 300);
    EXPECT_NE(result["error"].get<std::string>().find(c.error), std::string::npos) << result["error"];
    EXPECT_FALSE(d->setting("sync_received_at"));
    EXPECT_EQ(d->pending(), 1);
  }
  // A push answer that does not list what was written is no success either.
  fb.fail_after("POST", SESSIONS, 0, 201, R"([1])");
  Json pushed = d->sync->run();
  EXPECT_FALSE(pushed["ok"]) << pushed.dump();
  EXPECT_EQ(d->pending(), 1);
  run_ok(*d);
  EXPECT_EQ(d->pending(), 0);
}

// A row received "in the future" (a fault of the server's clock) is applied
// but not taken as the watermark, which would hide every later record.
TEST_F(SyncConvergence, ARowReceivedAfterTheServersClockDoesNotBlindTheDevice) {
  auto d = device();
  put("future", "2024-01-01T00:00:00Z", {{"received_at", "9999-12-31T00:00:00Z"}});
  Json first = run_ok(*d);
  EXPECT_EQ(first["applied"], 1);
  ASSERT_TRUE(first["watermark_note"].is_string()) << first.dump();
  EXPECT_NE(first["watermark_note"].get<std::string>().find("future"), std::string::npos);
  EXPECT_NE(d->setting("sync_received_at").value_or("").rfind("9999", 0), 0u);
  EXPECT_EQ(d->call("sync_status")["watermark_note"], first["watermark_note"]);

  put("later", now_iso());
  run_ok(*d);
  EXPECT_EQ(d->records().count("later"), 1u);
  expect_converged({d.get()});
}

// A cycle whose records are all refused costs a few requests in every
// later cycle, not one per record; a refused record goes again once edited.
TEST_F(SyncConvergence, RefusedRecordsWaitUntilTheyChange) {
  auto d = device();
  {
    Connection conn(d->db_file);
    Statement insert = conn.prepare(
        "INSERT INTO sessions(type,buy_in,cash_out,date,uuid,updated_at,field_size) VALUES('Cash',?,2,'2024-01-01',?,?,12.5)");
    for (int i = 0; i < 1000; ++i) {
      insert.reset();
      insert.bind(1, i).bind(2, new_uuid()).bind(3, now_iso()).run();
    }
    conn.commit();
  }
  d->add("Cash", 5, 6);
  Json first = run_ok(*d);
  EXPECT_EQ(first["pushed"], 1);
  EXPECT_EQ(first["refused"], 1000);
  EXPECT_EQ(first["pending"], 1000);

  fb.clear_requests();
  Json second = run_ok(*d);
  EXPECT_EQ(second["refused"], 1000);
  EXPECT_EQ(second["refused_message"], first["refused_message"]);
  EXPECT_LE(fb.requests_to(SESSIONS).size(), 3u);
  EXPECT_EQ(requests("POST"), 0u);

  // Fixed on the device: it goes.
  d->exec("UPDATE sessions SET field_size=12, updated_at='" + stamp_from_ms(now_ms() + 1) + "' WHERE buy_in=7");
  fb.clear_requests();
  Json fixed = run_ok(*d);
  EXPECT_EQ(fixed["pushed"], 1);
  EXPECT_EQ(fixed["refused"], 999);
  EXPECT_EQ(requests("POST"), 1u);
}

// Records a check refuses, among others: where the refusal names the failing
// row (a table without row security), each costs about two requests, and the
// others all go.
TEST_F(SyncConvergence, RecordsACheckRefusesAreSetAsideOneRequestEach) {
  fb.set_without_row_security(true);
  auto d = device();
  {
    Connection conn(d->db_file);
    Statement insert = conn.prepare(
        "INSERT INTO sessions(type,buy_in,cash_out,location,date,uuid,updated_at) VALUES('Cash',?,2,?,'2024-01-01',?,?)");
    for (int i = 0; i < 200; ++i) {
      insert.reset();
      // Every fourth written past the reading rules, by an older version.
      insert.bind(1, i).bind(2, i % 4 == 0 ? std::string(101, 'l') : std::string("Club")).bind(3, new_uuid());
      insert.bind(4, now_iso()).run();
    }
    conn.commit();
  }
  fb.clear_requests();
  Json result = run_ok(*d);
  EXPECT_EQ(result["pushed"], 150);
  EXPECT_EQ(result["refused"], 50);
  EXPECT_LE(requests("POST"), 2u * 50 + 1);
  EXPECT_EQ(server_records().size(), 150u);
}

// A refusal or error text of any size is kept and shown cut, with its size said.
TEST_F(SyncConvergence, RefusalAndErrorTextsAreCut) {
  const std::string huge(2u << 20, 'r');
  auto d = device();
  d->add("Cash", 1, 2);
  fb.fail_next(SESSIONS, 400, Json{{"code", "23514"}, {"message", huge}}.dump());  // the pull is refused at once
  Json failed = d->sync->run();
  EXPECT_FALSE(failed["ok"]);
  EXPECT_LT(failed["error"].get<std::string>().size(), 1100u);
  EXPECT_NE(failed["error"].get<std::string>().find("(2097152 characters in all)"), std::string::npos);

  fb.fail_after("POST", SESSIONS, 0, 400, Json{{"code", "23514"}, {"message", huge}}.dump());
  Json refused = run_ok(*d);
  EXPECT_EQ(refused["refused"], 1);
  const std::string message = d->call("sync_status")["refused_message"].get<std::string>();
  EXPECT_LT(message.size(), 1100u);
  EXPECT_EQ(message.substr(0, 1000), huge.substr(0, 1000));
  EXPECT_NE(message.find("(2097152 characters in all)"), std::string::npos);
}

}  // namespace
}  // namespace varnio
