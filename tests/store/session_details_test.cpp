// The four record details (game, start time, expenses, notes): their reading
// rules and messages, the filter by game through every read, the list of
// games used, and their way through CSV export and both imports.
#include <gtest/gtest.h>

#include "transfer/csv_export.hpp"
#include "tests/support/refusal.hpp"
#include "tests/support/add_record.hpp"
#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"
#include "tests/support/record_layout.hpp"

namespace varnio {
namespace {

using testing::refusal_words;

using testing::add;
using testing::LocalDevice;
using testing::query_value;
using testing::export_cells;
using testing::export_header;
using testing::pinned_session_columns;

// Starts from a valid cash session and lets extra add to it or replace its values, since a key
// given twice is simply assigned again. The defaults pass every rule, so a refusal in these tests
// can be put down to the member in extra.
Json cash(Json extra) {
  Json fields{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 150}, {"date", "2024-05-01"}};
  for (auto& [k, v] : extra.items()) fields[k] = v;
  return fields;
}

// With no filter given it passes null, which lists the whole log. The list runs newest date first,
// and the row numbers used in the tests below depend on that.
Json sessions(LocalDevice& d, const Json& filter = nullptr) { return d.call("get_sessions", Json::array({filter})); }

// Counts pieces, not bytes: 40 times "é" is 40 characters but 80 bytes in UTF-8, which is how the
// length cases tell the two apart.
std::string repeat(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Holds what tends to get lost on the way through CSV: commas, double quotes, a CRLF and a bare
// LF, a tab and a multi-byte character. A reader or writer that trims, or turns one kind of line
// break into the other, changes this text and fails the comparisons.
const std::string NOTE = "Table broke, moved to 2/5 at 23:10.\r\nSeat 7, \"loose\" table;\n\ttips: 15 €";

TEST(SessionDetails, ReadingRulesAndMessages) {
  // With error set, stored is never looked at; with error null the write must succeed and stored
  // is compared.
  struct Case {
    const char* member;
    Json given;
    Json stored;        // what get_session answers when the write is taken
    const char* error;  // the write's message when it is refused
  };
  // Blank text counts as not given and is stored as null for all four members. Game and start time
  // are trimmed, while notes keep their outer spaces unless nothing else is there. An hour may
  // have one digit and is padded ("9:05" becomes "09:05"), but minutes need two, so "7:5" is
  // refused. "1e999" is too large for a double and must be refused as not a number, not stored as
  // infinity.
  const Case cases[] = {
      {"game", " PLO5 ", "PLO5", nullptr},
      {"game", "", nullptr, nullptr},
      {"game", "   ", nullptr, nullptr},
      {"game", nullptr, nullptr, nullptr},
      {"game", repeat("é", 40), repeat("é", 40), nullptr},  // characters, not bytes
      {"game", repeat("x", 41), nullptr, "Game must be at most 40 characters."},
      {"game", 7, nullptr, "Game must be text."},
      {"start_time", "9:05", "09:05", nullptr},
      {"start_time", " 19:30 ", "19:30", nullptr},
      {"start_time", "00:00", "00:00", nullptr},
      {"start_time", "23:59", "23:59", nullptr},
      {"start_time", "", nullptr, nullptr},
      {"start_time", "24:00", nullptr, "Start time must be a time of day written as HH:MM, from 00:00 to 23:59."},
      {"start_time", "12:60", nullptr, "Start time must be a time of day written as HH:MM, from 00:00 to 23:59."},
      {"start_time", "7:5", nullptr, "Start time must be a time of day written as HH:MM, from 00:00 to 23:59."},
      {"start_time", "123:00", nullptr, "Start time must be a time of day written as HH:MM, from 00:00 to 23:59."},
      {"start_time", "1930", nullptr, "Start time must be a time of day written as HH:MM, from 00:00 to 23:59."},
      {"start_time", "7:30 PM", nullptr, "Start time must be a time of day written as HH:MM, from 00:00 to 23:59."},
      {"start_time", "19:30:00", nullptr, "Start time must be a time of day written as HH:MM, from 00:00 to 23:59."},
      {"start_time", "+9:30", nullptr, "Start time must be a time of day written as HH:MM, from 00:00 to 23:59."},
      {"start_time", 930, nullptr, "Start time must be a time of day written as HH:MM, from 00:00 to 23:59."},
      {"expenses", "12.50", 12.5, nullptr},
      {"expenses", 7.25, 7.25, nullptr},
      {"expenses", "0", 0.0, nullptr},  // as for hours: 0 is zero, as text or as a number
      {"expenses", 0, 0.0, nullptr},
      {"expenses", "", nullptr, nullptr},
      {"expenses", "-0.01", nullptr, "Expenses must not be negative."},
      {"expenses", -5, nullptr, "Expenses must not be negative."},
      {"expenses", "ten", nullptr, "Expenses must be a number."},
      {"expenses", "1e999", nullptr, "Expenses must be a number."},
      {"notes", NOTE, NOTE, nullptr},
      {"notes", "  indented\n", "  indented\n", nullptr},  // kept as written
      {"notes", " \n\t ", nullptr, nullptr},
      {"notes", repeat("ü", 10000), repeat("ü", 10000), nullptr},
      {"notes", repeat("n", 10001), nullptr, "Notes must be at most 10,000 characters."},
      {"notes", Json::array({"a"}), nullptr, "Notes must be text."},
  };
  // A fresh device for each case makes the first record stored id 1, which the fixed ids below
  // rely on.
  for (const Case& c : cases) {
    LocalDevice d;
    // The value is cut to 60 bytes because the longest notes would otherwise fill the failure
    // output with 10,000 characters.
    SCOPED_TRACE(std::string(c.member) + " = " + c.given.dump().substr(0, 60));
    Json result = d.call("add_session", Json::array({cash({{c.member, c.given}})}));
    if (c.error) {
      // Compares just ok and the message; a refusal can carry further members, such as the field
      // and a code.
      EXPECT_EQ(refusal_words(result), (Json{{"ok", false}, {"error", c.error}}));
      // Counts in the table itself, without a condition on deleted, so a row left behind as a
      // tombstone would be noticed too.
      EXPECT_EQ(query_value(d.db_file, "SELECT COUNT(*) FROM sessions"), 0) << "a refused write stores nothing";
      // The same rule holds for an edit, which then changes nothing.
      add(d, "Cash", 100, 150, "2024-05-01");
      // The other fields equal those of the record just added, so the edit can fail on nothing but
      // the member under test.
      EXPECT_EQ(refusal_words(d.call("update_session", Json::array({1, cash({{c.member, c.given}})}))),
                (Json{{"ok", false}, {"error", c.error}}));
      // The record was added without this detail, so null here means that the refused edit did not
      // get through in part.
      EXPECT_EQ(d.call("get_session", {1})[c.member], nullptr);
      continue;
    }
    ASSERT_EQ(result, ok_result());
    Json record = d.call("get_session", {1});
    EXPECT_EQ(record[c.member], c.stored);
  }
}

TEST(SessionDetails, RecordsCarryThemAfterTodaysMembersAndAnEditReplacesThem) {
  LocalDevice d;
  add(d, "Cash", 100, 250, "2024-05-01",
      {{"game", "NLH"}, {"start_time", "20:15"}, {"expenses", "12.5"}, {"notes", NOTE}});
  Json record = d.call("get_session", {1});
  std::vector<std::string> keys;
  for (auto& [k, v] : record.items()) keys.push_back(k);
  // The vectors are compared in order, so a member that is added, lost or out of place fails here,
  // and the pinned list has to change with it.
  EXPECT_EQ(keys, pinned_session_columns());
  // The list and the page must answer the very same record as the single read, not a shortened
  // one.
  EXPECT_EQ(sessions(d)[0], record);
  EXPECT_EQ(d.call("get_sessions_page", {nullptr, 0, 10})["records"][0], record);

  // An edit writes the whole field object: details left out are cleared.
  ASSERT_EQ(d.call("update_session", Json::array({1, cash({{"game", "PLO"}})})), ok_result());
  record = d.call("get_session", {1});
  EXPECT_EQ(record["game"], "PLO");
  EXPECT_EQ(record["start_time"], nullptr);
  EXPECT_EQ(record["expenses"], nullptr);
  EXPECT_EQ(record["notes"], nullptr);
}

TEST(SessionDetails, ProfitLeavesExpensesOutAndInsightsShowThem) {
  LocalDevice d;
  // The profits are 200, -50, 60 and -50, then 10 for the Razz record that is deleted again.
  // Deleting id 5 takes its profit and its expenses of 3 out of the sums below.
  add(d, "Cash", 100, 300, "2024-05-01", {{"game", "NLH"}, {"expenses", "20"}, {"hours", 4}});
  add(d, "Cash", 100, 50, "2024-05-02", {{"game", "NLH"}, {"expenses", "5.5"}});
  add(d, "Cash", 200, 260, "2024-05-03", {{"game", "PLO"}});
  add(d, "Tournament", 50, 0, "2024-05-04", {{"expenses", "12.25"}});
  add(d, "Cash", 10, 20, "2024-05-05", {{"game", "Razz"}, {"expenses", "3"}});
  ASSERT_EQ(d.call("delete_session", {5}), ok_result());

  // 200 - 50 + 60 - 50 = 160. With expenses taken off it would be 122.25, the figure that belongs
  // to net.
  EXPECT_EQ(d.call("get_figures", {nullptr})["total_profit"], 160.0) << "profit is cash-out less buy-in";
  // In the NLH row the hourly figure is 200 / 4 = 50, not 150 / 4 = 37.5: a record without hours
  // adds neither its profit nor any time to it. PLO has no hours at all, so its hourly is null,
  // which avoids a division by zero.
  Json i = d.call("get_insights", {nullptr});
  // 20 + 5.5 + 12.25 = 37.75. The tournament has no game, so its 12.25 counts here but in no row
  // of by_game, and the rows add up to less than the total.
  EXPECT_EQ(i["expenses"], 37.75);
  EXPECT_EQ(i["net"], 122.25);
  // By profit, largest first; records without a game are left out.
  EXPECT_EQ(i["by_game"], (Json::array({
                              Json{{"key", "NLH"}, {"sessions", 2}, {"profit", 150.0}, {"hours", 4.0},
                                   {"hourly", 50.0}, {"wins", 1}, {"expenses", 25.5}, {"net", 124.5}},
                              Json{{"key", "PLO"}, {"sessions", 1}, {"profit", 60.0}, {"hours", 0.0},
                                   {"hourly", nullptr}, {"wins", 1}, {"expenses", 0.0}, {"net", 60.0}},
                          })));
  // Filtered to one game, the totals must equal that game's row in the unfiltered breakdown.
  Json nlh = d.call("get_insights", {Json{{"game", "NLH"}}});
  EXPECT_EQ(nlh["expenses"], 25.5);
  EXPECT_EQ(nlh["net"], 124.5);
  EXPECT_EQ(nlh["by_game"].size(), 1u);
}

TEST(SessionDetails, TheGameFilterNarrowsEveryRead) {
  LocalDevice d;
  // Records 1 and 3 are the two that match "PLO". They differ in type and result, so the checks
  // below can tell a filter that was applied from one that was dropped.
  add(d, "Cash", 100, 300, "2024-05-01", {{"game", "PLO"}, {"location", "Club"}});
  add(d, "Cash", 100, 50, "2024-05-02", {{"game", "NLH"}, {"location", "Club"}});
  add(d, "Tournament", 50, 0, "2024-05-03", {{"game", "PLO"}});
  add(d, "Cash", 10, 30, "2024-05-04", {{"game", "plo"}});  // exact match only
  add(d, "Cash", 10, 30, "2024-05-05");

  const Json plo{{"game", "PLO"}};
  Json listed = sessions(d, plo);
  ASSERT_EQ(listed.size(), 2u);
  // Newest first, so the tournament of 3 May comes before the cash game of 1 May.
  EXPECT_EQ(listed[0]["id"], 3);
  EXPECT_EQ(listed[1]["id"], 1);
  // Filter members combine: both have to hold, which leaves record 1.
  EXPECT_EQ(sessions(d, Json{{"game", "PLO"}, {"type", "Cash"}}).size(), 1u);
  EXPECT_EQ(sessions(d, Json{{"game", ""}}).size(), 5u) << "an empty game is no filter";

  // A page of one record out of two matches: total counts the matches, not the records on the
  // page.
  Json page = d.call("get_sessions_page", {plo, 0, 1});
  EXPECT_EQ(page["total"], 2);
  EXPECT_EQ(page["records"][0]["id"], 3);
  Json figures = d.call("get_figures", {plo});
  EXPECT_EQ(figures["total_sessions"], 2);
  EXPECT_EQ(figures["total_profit"], 150.0);
  // The running sum takes in +200 and -50, so the last of the two points equals the total profit
  // of 150.
  Json series = d.call("get_chart_series", {plo, 100});
  EXPECT_EQ(series["count"], 2);
  EXPECT_EQ(series["points"][1]["running"], 150.0);
  // Of the two matches one lost money, and a loss is not listed among the wins.
  EXPECT_EQ(d.call("get_insights", {plo})["top_wins"].size(), 1u);

  const std::string file = d.path("plo.csv");
  EXPECT_EQ(write_sessions_csv(d.db_file, plo, file), 2);
  std::string text = testing::read_bytes(file);
  // One line break for the header and one for each of the two records. The count works because no
  // field in these records holds a break of its own.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST(SessionDetails, GamesUsedComeMostUsedFirstFromTheIndexAlone) {
  LocalDevice d;
  // An empty log answers an empty list, not null.
  EXPECT_EQ(d.call("get_games"), Json::array());
  // PLO three times, NLH twice, Stud once: the order of first use would give the same list, so the
  // counts matter less here than the two records below that must stay out. The loop takes ids 1 to
  // 6, which makes the Razz record id 8.
  for (const char* game : {"PLO", "NLH", "PLO", "Stud", "NLH", "PLO"}) add(d, "Cash", 1, 2, "2024-01-01", {{"game", game}});
  add(d, "Cash", 1, 2, "2024-01-01");
  add(d, "Cash", 1, 2, "2024-01-01", {{"game", "Razz"}});
  ASSERT_EQ(d.call("delete_session", {8}), ok_result());  // Razz only on a tombstone
  EXPECT_EQ(d.call("get_games"), (Json::array({"PLO", "NLH", "Stud"})));

  // Read from the covering index, never from the records themselves.
  Connection conn(d.db_file);
  // INDEXED BY makes SQLite refuse the statement if that index cannot be used. It does not promise
  // that the index alone is enough, so the plan's text is checked as well.
  Statement plan = conn.prepare(
      "EXPLAIN QUERY PLAN SELECT game FROM sessions INDEXED BY idx_sessions_game WHERE game IS NOT NULL AND "
      "deleted=0 GROUP BY game ORDER BY COUNT(*) DESC, game LIMIT 100");
  // Column 3 of EXPLAIN QUERY PLAN holds the readable description of a step.
  std::string steps;
  while (plan.step()) steps += plan.text(3) + "\n";
  EXPECT_NE(steps.find("COVERING INDEX idx_sessions_game"), std::string::npos) << steps;
}

TEST(SessionDetails, CsvExportAndImportRoundTripEveryField) {
  LocalDevice d;
  // The six records mix full and nearly empty rows, cash and tournament fields, and texts that
  // need quoting. "9:45" and the tags are stored in their normal form, so the file is compared
  // with that form and not with the input.
  add(d, "Cash", 100.25, 80.5, "2024-05-07",
      {{"location", "Casino \"Royal\", Hall A"}, {"hours", "3.5"}, {"big_blind", "2"}, {"game", "PLO5"},
       {"start_time", "9:45"}, {"expenses", "0.1"}, {"notes", NOTE}});
  // The outer spaces and the final line break belong to the note, so neither the writer nor the
  // reader may trim the cell.
  add(d, "Tournament", 55, 0, "2024-05-08",
      {{"field_size", 120}, {"game", "Mixed, HORSE"}, {"notes", "  starts with spaces, ends with a break\n"}});
  add(d, "Cash", 1, 2, "2024-05-09", {{"expenses", "1e-7"}, {"notes", "\"quoted\""}});
  add(d, "Cash", 1, 2, "2024-05-10");
  add(d, "Tournament", 109, 2450, "2024-05-11",
      {{"field_size", 212}, {"finish_position", 3}, {"entries", 2}, {"addons", 1}, {"bounties", "312.5"},
       {"tags", "deep run, final table"}});
  add(d, "Cash", 500, 910, "2024-05-12",
      {{"big_blind", 5}, {"small_blind", 2}, {"straddle", 10}, {"game", "PLO"}, {"tags", Json::array({"tilt", "good table"})}});

  const std::string file = d.path("all.csv");
  ASSERT_EQ(write_sessions_csv(d.db_file, nullptr, file), 6);
  std::string text = testing::read_bytes(file);
  // The file starts with the UTF-8 byte order mark, directly before the header.
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "\xEF\xBB\xBF" + export_header());
  // The cells are built from the game column onward, so the comma in front pins the match to a
  // cell boundary and the CRLF behind it to the end of the row.
  EXPECT_NE(text.find("," + export_cells({{"game", "PLO5"},
                                          {"start_time", "09:45"},
                                          {"expenses", "0.1"},
                                          {"notes", "\"Table broke, moved to 2/5 at 23:10.\r\nSeat 7, \"\"loose\"\" "
                                                    "table;\n\ttips: 15 \xE2\x82\xAC\""}},
                                         "game") +
                      "\r\n"),
            std::string::npos)
      << text;

  EXPECT_NE(text.find(export_cells({{"date", "2024-05-11"}, {"type", "Tournament"}, {"buy_in", "109"},
                                    {"cash_out", "2450"}, {"field_size", "212"}, {"finish_position", "3"},
                                    {"entries", "2"}, {"addons", "1"}, {"bounties", "312.5"},
                                    {"tags", "\"deep run, final table\""}}) +
                      "\r\n"),
            std::string::npos)
      << text;
  // The tags were given as tilt, good table and come out in alphabetical order. The cell is quoted
  // because the list itself contains a comma.
  EXPECT_NE(text.find(export_cells({{"date", "2024-05-12"}, {"type", "Cash"}, {"buy_in", "500"}, {"cash_out", "910"},
                                    {"big_blind", "5"}, {"game", "PLO"}, {"small_blind", "2"}, {"straddle", "10"},
                                    {"tags", "\"good table, tilt\""}}) +
                      "\r\n"),
            std::string::npos)
      << text;

  // An empty log, so none of the six rows can count as a duplicate.
  LocalDevice copy;
  ASSERT_EQ(copy.call("import_from_csv", {file}), (Json{{"ok", true}, {"imported", 6}, {"skipped", 0}, {"duplicates", 0}, {"wallets_created", 0}}));
  // Both lists run by date and the six dates differ, so the same index means the same session in
  // both.
  Json before = sessions(d), after = sessions(copy);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    // Goes by the field table instead of a list written here, so a newly exported field is covered
    // without a change to this test.
    for (const RecordField& field : RECORD_FIELDS)
      if (field.export_position != NOT_EXPORTED)
        EXPECT_EQ(after[i][field.name], before[i][field.name]) << field.name << " of record " << i;
    EXPECT_EQ(after[i]["logged_how"], "imported") << "the file's records are new to this log";
  }
  EXPECT_EQ(copy.call("get_sessions", {Json{{"tag", "tilt"}}}).size(), 1u) << "the import fills the tag index";
}

TEST(SessionDetails, OwnLayoutImportSkipsRowsWhoseDetailsBreakTheRules) {
  LocalDevice d;
  const std::string file = d.path("rows.csv");
  // The rows are not in date order, and the results are: rows[0] is 6 January, rows[1] is 5
  // January with its details empty, and rows[2] is 1 January. The hour 25, the negative expenses
  // and the game of 41 characters are the three skipped.
  testing::write_bytes(file,
                       "date,type,buy_in,cash_out,Game,Start Time,Expenses,Notes\n"
                       "2024-01-01,Cash,1,2,NLH,7:05,3,fine\n"
                       "2024-01-02,Cash,1,2,,25:00,,bad time\n"
                       "2024-01-06,Cash,1,2,,2024-01-06 7:30 PM,,another program's time\n"
                       "2024-01-03,Cash,1,2,,,-1,negative\n"
                       "2024-01-04,Cash,1,2," + repeat("g", 41) + ",,,long game\n"
                       "2024-01-05,Cash,1,2,,,,\n");
  EXPECT_EQ(d.call("import_from_csv", {file}), (Json{{"ok", true}, {"imported", 3}, {"skipped", 3}, {"duplicates", 0}, {"wallets_created", 0}}));
  Json rows = sessions(d);
  EXPECT_EQ(rows[0]["start_time"], "19:30") << "a time of day with a date is taken";
  EXPECT_EQ(rows[2]["game"], "NLH");
  EXPECT_EQ(rows[2]["start_time"], "07:05");
  EXPECT_EQ(rows[2]["expenses"], 3.0);
  EXPECT_EQ(rows[2]["notes"], "fine");
  // Empty cells are stored as null, not as empty text or zero.
  for (const char* member : {"game", "start_time", "expenses", "notes"}) EXPECT_EQ(rows[1][member], nullptr);
}

TEST(SessionDetails, ImportFromAnotherVarnioDatabaseReadsThemWhenPresent) {
  LocalDevice source;
  add(source, "Cash", 100, 250, "2024-05-01",
      {{"game", "Stud"}, {"start_time", "18:00"}, {"expenses", "4.5"}, {"notes", NOTE}});
  LocalDevice device;
  EXPECT_EQ(device.call("import_from_db", {source.db_file}), (Json{{"ok", true}, {"imported", 1}, {"skipped", 0}, {"duplicates", 0}, {"wallets_created", 0}}));
  Json row = sessions(device)[0];
  EXPECT_EQ(row["game"], "Stud");
  EXPECT_EQ(row["start_time"], "18:00");
  EXPECT_EQ(row["expenses"], 4.5);
  EXPECT_EQ(row["notes"], NOTE);

  // Values another program wrote into such a file follow the same rules.
  {
    // Writing straight to the table goes around the reading rules, which is how unpadded,
    // untrimmed and negative values get into the file.
    Connection conn(source.db_file);
    conn.exec("UPDATE sessions SET start_time='7:30', game='  Razz ' WHERE id=1;"
              "INSERT INTO sessions(type,buy_in,cash_out,date,expenses) VALUES('Cash',1,2,'2024-01-01',-3);");
    // Without the commit another connection would not see these changes. The block then closes
    // this connection before the import opens the file.
    conn.commit();
  }
  // A new device, so the record imported above cannot make this one a duplicate.
  LocalDevice other;
  EXPECT_EQ(other.call("import_from_db", {source.db_file}), (Json{{"ok", true}, {"imported", 1}, {"skipped", 1}, {"duplicates", 0}, {"wallets_created", 0}}));
  row = sessions(other)[0];
  EXPECT_EQ(row["start_time"], "07:30");
  EXPECT_EQ(row["game"], "Razz");
}

TEST(SessionDetails, TheMappedImportMapsThem) {
  LocalDevice d;
  const std::string file = d.path("other.csv");
  // Semicolons separate the cells because the comma is the decimal sign. The first record spans
  // two lines through its quoted comment.
  testing::write_bytes(file,
                       "Day;Game;Type;Buy-in;Cash-out;Started;Tips;Comment\n"
                       "03/04/2024;PLO;Cash;100;150;7:30 PM;2,50;\"Good, \"\"deep\"\" game\nleft early\"\n"
                       "04/04/2024;NLH;Cash;100;150;;-1;\n"
                       "05/04/2024;;Cash;100;150;21:05;;  \n");
  // A null plan asks for a proposed one, worked out from the file. Columns are numbered from 0, so
  // Day is 0 and Type is 2.
  Json preview = d.call("preview_csv", {file, nullptr});
  Json plan = preview["plan"];
  EXPECT_EQ(plan["fields"]["type"], (Json{{"column", 2}})) << "a column headed Type is the type";
  EXPECT_EQ(plan["fields"]["game"], (Json{{"column", 1}})) << "and the Game column before it the game";
  EXPECT_EQ(plan["fields"]["start"], (Json{{"column", 5}}));
  EXPECT_EQ(plan["fields"]["expenses"], (Json{{"column", 6}}));
  EXPECT_EQ(plan["fields"]["notes"], (Json{{"column", 7}}));
  // 03/04/2024 reads as a date either way round, so the order is set here: 3 April. The number
  // style likewise makes "2,50" read as 2.5.
  plan["date_order"] = "DD/MM/YYYY";
  plan["number_style"] = "1.234,56";
  preview = d.call("preview_csv", {file, plan});
  EXPECT_EQ(preview["plan_error"], nullptr);
  // Rows are counted as records with the header as row 1, not as lines: the bad record is row 3
  // although it stands on the file's fourth line.
  EXPECT_EQ(preview["skipped_rows"], (Json::array({Json{{"row", 3}, {"reason", "expenses '-1' must not be negative"}}})));

  Json result = d.call("import_csv_mapped", {file, plan});
  EXPECT_EQ(result["imported"], 2);
  // Newest first again: rows[1] is the PLO session of 3 April and rows[0] the one of 5 April,
  // whose game is empty and whose comment is just spaces.
  Json rows = sessions(d);
  EXPECT_EQ(rows[1]["game"], "PLO");
  EXPECT_EQ(rows[1]["start_time"], "19:30");
  EXPECT_EQ(rows[1]["hours"], nullptr) << "a start without an end gives no hours";
  EXPECT_EQ(rows[1]["expenses"], 2.5);
  EXPECT_EQ(rows[1]["notes"], "Good, \"deep\" game\nleft early");
  EXPECT_EQ(rows[0]["game"], nullptr);
  EXPECT_EQ(rows[0]["start_time"], "21:05");
  EXPECT_EQ(rows[0]["notes"], nullptr);

  // A constant must read; an end still needs a start.
  Json bad = plan;
  // The change is made on a copy, so the working plan stays intact for the next case. The constant
  // is read by the same rule as a cell, and the whole plan is refused instead of each row being
  // skipped.
  bad["fields"]["expenses"] = {{"constant", "-2"}};
  EXPECT_EQ(d.call("preview_csv", {file, bad})["plan_error"], "The constant '-2' of the expenses does not read as one.");
  bad = plan;
  bad["fields"].erase("start");
  // The column itself is readable as a time; the plan fails because no start is mapped to count
  // the hours from.
  bad["fields"]["end"] = {{"column", 5}};
  EXPECT_EQ(d.call("preview_csv", {file, bad})["plan_error"],
            "Hours from an end time need the start time too: choose the column that holds it.");
}

}  // namespace
}  // namespace varnio
