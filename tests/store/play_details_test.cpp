// The stakes beside the big blind, a tournament's place and bullets, and the
// tags: their reading rules through the page's writes, the tag index that a
// filter by tag reads, and the upgrade of a file of the previous version.
#include <gtest/gtest.h>

#include <string>

#include "base/errors.hpp"
#include "store/db.hpp"
#include "store/records.hpp"
#include "store/schema.hpp"
#include "tests/support/refusal.hpp"
#include "tests/support/add_record.hpp"
#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"

using namespace varnio;
using varnio::testing::refusal_words;
using varnio::testing::LocalDevice;
using varnio::testing::TempDir;

namespace {

// Appends the text whole, so a character of several bytes is never cut. Zero or fewer times gives
// an empty string.
std::string repeat(const char* text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A tournament of 100 players with a cash-out of 500 and a cash session
// with a big blind of 2: the rules that compare with the record's amounts
// have something to compare with.
Json tournament(Json extra) {
  Json fields{{"type", "Tournament"}, {"buy_in", 50}, {"cash_out", 500}, {"date", "2024-06-01"}, {"field_size", 100}};
  // The extra members are laid over the base, so a case can replace a base value as well as add
  // one. A null field_size, for instance, takes away what a finish position is compared with.
  for (auto& [k, v] : extra.items()) fields[k] = v;
  return fields;
}
Json cash(Json extra) {
  // The big blind of 2 is what small blind and straddle are measured against; a case that sets it
  // to null switches that comparison off.
  Json fields{{"type", "Cash"}, {"buy_in", 200}, {"cash_out", 300}, {"date", "2024-06-01"}, {"big_blind", 2}};
  for (auto& [k, v] : extra.items()) fields[k] = v;
  return fields;
}

// The ids keep the order of the answer, so the expectations that use this check the sorting of the
// list as well as its content.
std::vector<int64_t> ids_with_tag(LocalDevice& d, const Json& tag) {
  std::vector<int64_t> ids;
  for (const Json& r : d.call("get_sessions", {Json{{"tag", tag}}})) ids.push_back(r["id"].get<int64_t>());
  return ids;
}

}  // namespace

TEST(PlayDetails, ReadingRules) {
  // A null means two things in the last two columns: under stored it is an empty value in the
  // record, under error it says that the write must succeed. When an error is given, stored is not
  // looked at.
  struct Case {
    Json fields;
    const char* member;
    Json stored;          // what the record holds when the write goes through
    const char* error;    // the message when it must fail
  };
  // In UTF-8 this letter takes two bytes, so the 30 accepted letters are 60 bytes long. A limit
  // counted in bytes would refuse them.
  const std::string tag30 = repeat("é", 30), tag31 = repeat("é", 31);
  // Limits include their edge: a small blind of 2 against a big blind of 2 passes and 3 fails,
  // place 100 of 100 passes and 101 fails. Tags are trimmed, empty ones and exact repeats dropped,
  // and the rest sorted as text, so "10" comes before "2" and "Tilt" before "late", with "Tilt"
  // and "tilt" kept apart. The limit of ten applies after repeats are dropped: eleven entries with
  // "10" twice are accepted.
  const Case cases[] = {
      // stakes
      {cash({{"small_blind", 1}}), "small_blind", 1.0, nullptr},
      {cash({{"small_blind", "0.5"}}), "small_blind", 0.5, nullptr},
      {cash({{"small_blind", 2}}), "small_blind", 2.0, nullptr},  // equal to the big blind
      {cash({{"small_blind", 3}}), "small_blind", nullptr, "Small blind must not be more than the big blind."},
      {cash({{"small_blind", -1}}), "small_blind", nullptr, "Small blind must not be negative."},
      {cash({{"small_blind", "1/2"}}), "small_blind", nullptr, "Small blind must be a number."},
      {cash({{"big_blind", nullptr}, {"small_blind", 5}}), "small_blind", 5.0, nullptr},  // no big blind to compare
      {cash({{"straddle", 4}}), "straddle", 4.0, nullptr},
      {cash({{"straddle", 1}}), "straddle", nullptr, "Straddle must not be less than the big blind."},
      {cash({{"straddle", ""}}), "straddle", nullptr, nullptr},
      // tournament details
      {tournament({{"finish_position", 1}}), "finish_position", 1, nullptr},
      {tournament({{"finish_position", "100"}}), "finish_position", 100, nullptr},  // last of the field
      {tournament({{"finish_position", 101}}), "finish_position", nullptr,
       "Finish position must not be more than the field size."},
      {tournament({{"finish_position", -2}}), "finish_position", nullptr, "Finish position must be 1 or more."},
      {tournament({{"finish_position", "3rd"}}), "finish_position", nullptr, "Finish position must be a whole number."},
      {tournament({{"field_size", nullptr}, {"finish_position", 5000}}), "finish_position", 5000, nullptr},
      {tournament({{"entries", 3}}), "entries", 3, nullptr},
      {tournament({{"entries", -1}}), "entries", nullptr, "Entries must be 1 or more."},
      {tournament({{"addons", "0"}}), "addons", 0, nullptr},  // text "0" is a given zero
      {tournament({{"addons", 0}}), "addons", 0, nullptr},  // a number 0 too
      {tournament({{"addons", -1}}), "addons", nullptr, "Add-ons must not be negative."},
      {tournament({{"bounties", 500}}), "bounties", 500.0, nullptr},  // all of the cash-out
      {tournament({{"bounties", 500.01}}), "bounties", nullptr, "Bounties must not be more than the cash-out."},
      {tournament({{"bounties", -5}}), "bounties", nullptr, "Bounties must not be negative."},
      // tags
      {cash({{"tags", " tilt ,good table,, tilt"}}), "tags", "good table, tilt", nullptr},
      {cash({{"tags", "b; a"}}), "tags", "a, b", nullptr},
      {cash({{"tags", Json::array({" late ", "Tilt", "tilt"})}}), "tags", "Tilt, late, tilt", nullptr},
      {cash({{"tags", " , ;"}}), "tags", nullptr, nullptr},
      {cash({{"tags", Json::array()}}), "tags", nullptr, nullptr},
      {cash({{"tags", tag30}}), "tags", tag30, nullptr},
      {cash({{"tags", tag31}}), "tags", nullptr, "A tag must be at most 30 characters."},
      {cash({{"tags", "1,2,3,4,5,6,7,8,9,10"}}), "tags", "1, 10, 2, 3, 4, 5, 6, 7, 8, 9", nullptr},
      {cash({{"tags", "1,2,3,4,5,6,7,8,9,10,11"}}), "tags", nullptr, "A session has at most 10 tags."},
      {cash({{"tags", "1,2,3,4,5,6,7,8,9,10,10"}}), "tags", "1, 10, 2, 3, 4, 5, 6, 7, 8, 9", nullptr},
      {cash({{"tags", "line\nbreak"}}), "tags", nullptr,
       "A tag must not hold line breaks, tabs or other control characters."},
      {cash({{"tags", Json::array({"a,b"})}}), "tags", nullptr, "A tag must not hold a comma or a semicolon."},
      {cash({{"tags", Json::array({1})}}), "tags", nullptr, "Tags must be text."},
      {cash({{"tags", 7}}), "tags", nullptr, "Tags must be text."},
  };
  for (const Case& c : cases) {
    // A new store for each case, so the record written is always number 1 and a refused write can
    // be recognised by an empty list.
    LocalDevice d;
    Json result = d.call("add_session", {c.fields});
    if (c.error) {
      EXPECT_EQ(refusal_words(result), error_result(c.error)) << c.fields.dump();
      EXPECT_EQ(d.call("get_sessions", {nullptr}), Json::array()) << "nothing written: " << c.fields.dump();
    } else {
      ASSERT_EQ(result, ok_result()) << c.fields.dump();
      EXPECT_EQ(d.call("get_session", {1})[c.member], c.stored) << c.fields.dump();
    }
  }
}

TEST(PlayDetails, TheFilterByTagFollowsEveryWriteThroughTheTagIndex) {
  LocalDevice d;
  // The records get the ids 1 to 4 in this order, with rising dates, and the lists come back
  // latest first. Number 3 has no tags and number 4 has a tag that merely begins with "tilt", so a
  // search inside the text would wrongly find it.
  varnio::testing::add(d, "Cash", 1, 2, "2024-01-01", {{"tags", "tilt, good table"}});
  varnio::testing::add(d, "Cash", 1, 2, "2024-01-02", {{"tags", "tilt"}});
  varnio::testing::add(d, "Cash", 1, 2, "2024-01-03");
  varnio::testing::add(d, "Tournament", 1, 2, "2024-01-04", {{"tags", "tiltproof"}});
  EXPECT_EQ(ids_with_tag(d, "tilt"), (std::vector<int64_t>{2, 1}));
  EXPECT_EQ(ids_with_tag(d, " tilt "), (std::vector<int64_t>{2, 1})) << "the filter's tag is trimmed";
  EXPECT_EQ(ids_with_tag(d, "til"), std::vector<int64_t>{}) << "a whole tag, not a part of one";
  EXPECT_EQ(ids_with_tag(d, ""), (std::vector<int64_t>{4, 3, 2, 1})) << "no tag: no filter";
  // Quotes and backslashes are escaped on the way into the index.
  varnio::testing::add(d, "Cash", 1, 2, "2024-01-05", {{"tags", R"(say "hi", back\slash, ")"}});
  // The raw string above holds three tags: say "hi", back\slash and a lone quotation mark. Each is
  // looked up by itself, so an escape that was wrong for one of them, or left in the index, would
  // make that tag impossible to find.
  EXPECT_EQ(ids_with_tag(d, R"(say "hi")"), std::vector<int64_t>{5});
  EXPECT_EQ(ids_with_tag(d, R"(back\slash)"), std::vector<int64_t>{5});
  EXPECT_EQ(ids_with_tag(d, R"(")"), std::vector<int64_t>{5});
  // Takes the three odd tags out again before the tag list is read. In that list "tilt", on two
  // records, stands before the two tags that are on one record each.
  ASSERT_EQ(d.call("delete_session", {5}), ok_result());
  EXPECT_EQ(d.call("get_tags"), (Json::array({"tilt", "good table", "tiltproof"})));
  EXPECT_THROW(d.call("get_sessions", {Json{{"tag", 5}}}), ValidationError) << "a tag that is not text fails the read";

  // An edit replaces the record's tags in the index; a deleted record leaves it.
  ASSERT_EQ(d.call("update_session", {1, Json{{"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2},
                                               {"date", "2024-01-01"}, {"tags", "good table"}}}),
            ok_result());
  // Record 1 was sent again with "good table" alone, so its old "tilt" must be gone from the index
  // and only record 2 may still answer to it.
  EXPECT_EQ(ids_with_tag(d, "tilt"), std::vector<int64_t>{2});
  EXPECT_EQ(ids_with_tag(d, "good table"), std::vector<int64_t>{1});
  // Record 2 was the last with "tilt". Deleting it must also take the tag out of the tag list, not
  // just empty the filter's result.
  ASSERT_EQ(d.call("delete_session", {2}), ok_result());
  EXPECT_EQ(ids_with_tag(d, "tilt"), std::vector<int64_t>{});
  EXPECT_EQ(d.call("get_tags"), (Json::array({"good table", "tiltproof"})));
  EXPECT_EQ(d.call("get_figures", {Json{{"tag", "good table"}}})["total_sessions"], 1) << "the figures take the filter";

  // The filter reads the index: no walk over the table to look into texts.
  Connection conn(d.db_file);
  // The condition comes from the same builder the store offers for filters, and its values are
  // bound separately, so the plan is that of the real condition and not of a copy written for the
  // test.
  FilterSql filter = build_filter(Json{{"tag", "tilt"}});
  Statement plan = conn.prepare("EXPLAIN QUERY PLAN SELECT id FROM sessions WHERE " + filter.where);
  filter.bind_to(plan);
  std::string steps;
  while (plan.step()) steps += plan.text(3) + "\n";
  // SEARCH means a lookup by key, where SCAN would be a walk over all rows. The wording is
  // SQLite's own, so the collected steps are printed on failure to show what was chosen instead.
  EXPECT_NE(steps.find("SEARCH session_tags USING PRIMARY KEY (tag=?)"), std::string::npos) << steps;
}

// A file of the previous version, with records of every kind: it opens with
// everything kept, the new columns empty, and takes tags at once.
TEST(PlayDetails, AFileOfThePreviousVersionUpgradesWithItsRecords) {
  TempDir dir;
  std::string db = (dir / "previous.db").string();
  // Built by hand, because init_db would make the present table. The inserts below name no
  // columns, so their values depend on the order given here.
  const char* previous_table =
      "CREATE TABLE sessions (id INTEGER PRIMARY KEY AUTOINCREMENT, type TEXT NOT NULL, buy_in REAL NOT NULL, "
      "cash_out REAL NOT NULL, location TEXT, date TEXT NOT NULL, hours REAL, big_blind REAL, "
      "field_size INTEGER, uuid TEXT, updated_at TEXT, deleted INTEGER NOT NULL DEFAULT 0, synced_at TEXT, "
      "game TEXT, start_time TEXT, expenses REAL, notes TEXT)";
  {
    Connection conn(db);
    conn.exec(previous_table);
    // Record 1 has all its optional values and is synced, record 2 has no synced_at and so is
    // pending, and record 3 is marked deleted but still in the table. The upgrade has to carry all
    // three.
    conn.exec(
        "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT);"
        "CREATE INDEX idx_sessions_uuid ON sessions(uuid);"
        "INSERT INTO sessions VALUES(1,'Cash',100,250.5,'Club','2024-05-01',3.5,2,NULL,'u1',"
        " '2024-05-01T20:00:00.000Z',0,'2024-05-01T20:00:00.000Z','NLH','19:30',12.5,'a note');"
        "INSERT INTO sessions VALUES(2,'Tournament',55,0,NULL,'2024-05-02',NULL,NULL,120,'u2',"
        " '2024-05-02T20:00:00.000Z',0,NULL,NULL,NULL,NULL,NULL);"
        "INSERT INTO sessions VALUES(3,'Cash',1,2,'','2024-05-03',NULL,NULL,NULL,'u3',"
        " '2024-05-03T20:00:00.000Z',1,'2024-05-03T20:00:00.000Z',NULL,NULL,NULL,NULL);"
        "INSERT INTO settings VALUES('bankroll','1000');");
    conn.commit();
  }
  // Opens the file anew at each call, so it can be used before and after the upgrade. It reads the
  // table directly, which brings in the deleted record too, and orders by id so that two readings
  // can be compared.
  auto rows = [&](const std::string& columns) {
    Connection conn(db);
    Statement query = conn.prepare("SELECT " + columns + " FROM sessions ORDER BY id");
    Json out = Json::array();
    while (query.step()) {
      Json row = Json::array();
      for (int col = 0; col < query.column_count(); ++col) row.push_back(query.json(col));
      out.push_back(row);
    }
    return out;
  };
  // The columns are named because the upgrade adds seven more: with SELECT * the readings before
  // and after could not be equal.
  const std::string previous_columns =
      "id,type,buy_in,cash_out,location,date,hours,big_blind,field_size,uuid,updated_at,deleted,synced_at,"
      "game,start_time,expenses,notes";
  Json before = rows(previous_columns);
  init_db(db);
  EXPECT_EQ(rows(previous_columns), before) << "every value kept, synced and pending records as they were";
  EXPECT_EQ(rows("small_blind,straddle,finish_position,entries,addons,bounties,tags"),
            Json::parse("[[null,null,null,null,null,null,null],[null,null,null,null,null,null,null],"
                        "[null,null,null,null,null,null,null]]"));
  EXPECT_EQ(varnio::testing::query_value(db, "SELECT value FROM settings WHERE key='bankroll'"), "1000");
  EXPECT_EQ(get_tags(db), Json::array());

  // The base fields are overridden with the record's own amounts and its field of 120, against
  // which place 40 is valid. The tag goes into a column and an index that did not exist when the
  // record was made.
  update_session(db, 2, tournament({{"buy_in", 55}, {"cash_out", 0}, {"field_size", 120}, {"finish_position", 40},
                                    {"entries", 2}, {"tags", "deep"}}));
  // A function and not a stored result, so that each check below asks the file again.
  auto tagged = [&] { return get_sessions(db, Json{{"tag", "deep"}}); };
  ASSERT_EQ(tagged().size(), 1u);
  // init_db runs at every opening, so on a file that is already up to date it must neither fail
  // nor lose or double anything.
  init_db(db);  // opened again: nothing changes
  ASSERT_EQ(tagged().size(), 1u);
  EXPECT_EQ(tagged()[0]["id"], 2);
  EXPECT_EQ(tagged()[0]["finish_position"], 40);

  // The index dropped by hand: the next start makes it again from the column.
  {
    // Only the index is lost; the tags column in sessions still holds "deep". The index can be
    // dropped because it is derived from that column.
    Connection conn(db);
    conn.exec("DROP TABLE session_tags");
    conn.commit();
  }
  init_db(db);
  ASSERT_EQ(tagged().size(), 1u);
  // Rebuilding the rows is not enough: the remade index must also follow later writes. After this
  // one "deep" finds nothing and "late" is the only tag left.
  update_session(db, 2, tournament({{"buy_in", 55}, {"cash_out", 0}, {"field_size", 120}, {"tags", "late"}}));
  EXPECT_EQ(tagged().size(), 0u);
  EXPECT_EQ(get_tags(db), Json::array({"late"}));
}
