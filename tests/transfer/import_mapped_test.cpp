// The mapped CSV import end to end through the operation table: the preview's
// suggestions for each fixture, the exact records each fixture imports, and
// the plans and files that must fail before anything is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"

namespace varnio {
namespace {

using testing::LocalDevice;
using testing::names_starting_with;
using testing::query_value;

// VARNIO_SOURCE_DIR is set at compile time, so the fixtures are found whatever directory the tests
// are started from.
std::string fixture(const char* name) {
  return (std::filesystem::path(VARNIO_SOURCE_DIR) / "tests/fixtures/csv" / name).string();
}

// Without a plan the call sends null, and the answer then carries the suggested plan. A fault in a
// plan object comes back in "plan_error", but an unreadable file or a plan that is no object makes
// this call throw. Callers that expect either of those need a try block.
Json preview(LocalDevice& device, const std::string& path, const Json& plan = nullptr) {
  return device.call("preview_csv", Json::array({path, plan}));
}

// Unlike the preview, a refused import does not throw: it answers {"ok": false, "error": message},
// so tests must look at "ok" or "imported" to notice a failure.
Json import_mapped(LocalDevice& device, const std::string& path, const Json& plan) {
  return device.call("import_csv_mapped", Json::array({path, plan}));
}

// The copy is taken just before the records go in, so the count tells how far an import came: 0
// means it was refused earlier, 1 means it reached the insert step, even if that then failed.
size_t import_copies(LocalDevice& device) {
  return names_starting_with(device.dir.path(), "varnio.db.safety-import-").size();
}

// The stored records, oldest first: [date, type, buy_in, cash_out, location, hours, big_blind, field_size].
Json stored(LocalDevice& device) {
  // Starting from an empty array rather than a default Json makes an empty log compare as [] and
  // not as null.
  Json rows = Json::array();
  Json sessions = device.call("get_sessions", Json::array({nullptr}));
  // The operation lists the newest session first. Walking it backwards lets the expected tables
  // below stand in date order.
  for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
    const Json& r = *it;
    rows.push_back({r["date"], r["type"], r["buy_in"], r["cash_out"], r["location"], r["hours"], r["big_blind"],
                    r["field_size"]});
  }
  return rows;
}

// Builds the "skipped_rows" value the import answers with. Row numbers count the header as row 1,
// so the first record is row 2. The reasons are copied into the Json before the function returns,
// so a c_str() of a temporary may be passed.
Json skipped(std::initializer_list<std::pair<int, const char*>> rows) {
  Json out = Json::array();
  for (const auto& [row, reason] : rows) out.push_back({{"row", row}, {"reason", reason}});
  return out;
}

// Takes one file through the whole path: preview with no plan, then import with the suggested plan
// unchanged. What the preview promised (5 records, 1 skip and its reason) must be what the import
// does.
TEST(ImportMapped, TrackerExportImportsAsSuggested) {
  LocalDevice device;
  Json p = preview(device, fixture("tracker_export.csv"));
  EXPECT_EQ(p["delimiter"], ",");
  EXPECT_EQ(p["row_count"], 6);
  EXPECT_EQ(p["own_layout"], false);
  EXPECT_EQ(p["date_order_ambiguous"], false);
  EXPECT_EQ(p["plan_error"], nullptr);
  // The dates settle the order by themselves: a day above 12, as in the record of 2021-03-14,
  // cannot be a month, so nothing is left for the user to choose.
  EXPECT_EQ(p["plan"]["date_order"], "MM/DD/YYYY");
  EXPECT_EQ(p["plan"]["number_style"], "1,234.56");
  // Expected objects and lists stand in their own parentheses because the preprocessor would
  // otherwise split the macro's arguments at the commas inside the braces.
  EXPECT_EQ(p["plan"]["fields"], (Json{{"date", {{"column", 0}}},
                                       {"type", {{"column", 1}}},
                                       {"buy_in", {{"column", 4}}},
                                       {"cash_out", {{"column", 5}}},
                                       {"profit", {{"column", 8}}},
                                       {"location", {{"column", 3}}},
                                       {"start", {{"column", 6}}},
                                       {"end", {{"column", 7}}},
                                       {"stakes", {{"column", 2}}}}));
  auto value = [](const char* text, const char* type, int rows) {
    return Json{{"value", text}, {"type", type}, {"rows", rows}, {"known", true}};
  };
  // The rows add up to 6, not 5: the row with the impossible date still counts towards its type
  // value. The list is an array, so its order is compared too.
  EXPECT_EQ(p["type_values"], (Json{value("Cash Game", "Cash", 2), value("Tournament", "Tournament", 1),
                                     value("Live Cash", "Cash", 1), value("MTT", "Tournament", 1),
                                     value("Ring", "Cash", 1)}));
  EXPECT_EQ(p["would_import"], 5);
  EXPECT_EQ(p["would_skip"], 1);
  // An end earlier than the start is read as the next day: 4.5 hours to midnight plus 1.25 after
  // it.
  EXPECT_EQ(p["records"][0]["hours"], 5.75);  // 7:30 PM to 1:15 AM
  // "records" keeps a place for a skipped row, so index 3 is the fourth record, which is row 5 in
  // the import's answer below.
  EXPECT_EQ(p["records"][3], (Json{{"skipped", "date '02/30/2021' is not a real date"}}));
  // The preview wrote nothing.
  EXPECT_EQ(query_value(device.db_file, "SELECT count(*) FROM sessions"), 0);
  EXPECT_EQ(import_copies(device), 0u);

  Json result = import_mapped(device, fixture("tracker_export.csv"), p["plan"]);
  EXPECT_EQ(result, (Json{{"ok", true}, {"imported", 5}, {"skipped", 1},
                          {"skipped_rows", skipped({{5, "date '02/30/2021' is not a real date"}})},
                          {"duplicates", 0}}));
  // The columns are those of stored(). The big blind is worked out from the stakes column, and
  // stays null for the two tournaments.
  EXPECT_EQ(stored(device), (Json{
      {"2021-03-14", "Cash", 1000.0, 1450.5, "Bellagio", 5.75, 2.0, nullptr},
      {"2021-03-20", "Tournament", 250.0, 0.0, "Aria, Poker Room", 5.5, nullptr, nullptr},
      {"2021-04-02", "Cash", 2000.0, 1200.0, "Home game", 3.75, 10.0, nullptr},
      {"2021-04-10", "Tournament", 55.0, 300.0, "Online", 5.0, nullptr, nullptr},
      {"2021-04-11", "Cash", 400.0, 500.0, "Bellagio", 3.0, 2.0, nullptr},
  }));
  EXPECT_EQ(import_copies(device), 1u);
  EXPECT_EQ(device.nudges, 1);
  EXPECT_EQ(device.last_nudge, "import");
}

// The file most players bring from a spreadsheet: US dates, dollar amounts,
// a "Game" column of game names and no type column, and one amount with a
// thousands comma written without quotes.
TEST(ImportMapped, GameNamesGiveTheGameAndTheTypeAtOnce) {
  LocalDevice device;
  Json p = preview(device, fixture("games_us_dollars.csv"));
  EXPECT_EQ(p["plan_error"], nullptr);
  EXPECT_EQ(p["plan"]["date_order"], "MM/DD/YYYY");
  // Column 3 appears twice on purpose: the same cell gives the game and, through the type map, the
  // type.
  EXPECT_EQ(p["plan"]["fields"], (Json{{"date", {{"column", 0}}},
                                       {"type", {{"column", 3}}},
                                       {"buy_in", {{"column", 5}}},
                                       {"cash_out", {{"column", 6}}},
                                       {"location", {{"column", 7}}},
                                       {"start", {{"column", 1}}},
                                       {"end", {{"column", 2}}},
                                       {"stakes", {{"column", 4}}},
                                       {"game", {{"column", 3}}}}));
  // Game names are cash games unless they say tournament; the page shows
  // which values were no type word and how many rows they hold.
  EXPECT_EQ(p["type_values"], (Json{{{"value", "NL Hold'em"}, {"type", "Cash"}, {"rows", 2}, {"known", false}},
                                     {{"value", "PLO"}, {"type", "Cash"}, {"rows", 2}, {"known", false}},
                                     {{"value", "NL Hold'em Tournament"}, {"type", "Tournament"}, {"rows", 1}, {"known", true}},
                                     {{"value", "NLH MTT"}, {"type", "Tournament"}, {"rows", 1}, {"known", true}}}));
  EXPECT_EQ(p["would_import"], 5);
  // An unquoted $1,200.00 splits into "$1" and "200.00", which makes nine cells and moves the
  // later ones by one. The row is refused rather than read shifted, though its type value, which
  // stands before the amount, is still counted above.
  EXPECT_EQ(p["skipped_rows"], skipped({{4, "has 9 cells where the header has 8: a value with a comma in it "
                                            "(such as $1,200.00) needs quotes"}}));

  Json result = import_mapped(device, fixture("games_us_dollars.csv"), p["plan"]);
  EXPECT_EQ(result["imported"], 5);
  EXPECT_EQ(stored(device), (Json{
      {"2024-03-02", "Cash", 300.0, 450.0, "Bellagio", 4.5, 2.0, nullptr},
      {"2024-03-05", "Cash", 500.0, 320.0, "Aria", 3.5, 5.0, nullptr},
      {"2024-03-12", "Cash", 400.0, 1150.0, "Wynn", 5.5, 3.0, nullptr},
      {"2024-03-16", "Tournament", 150.0, 0.0, "Online", 6.0, nullptr, nullptr},
      {"2024-03-21", "Cash", 200.0, 260.0, "Bellagio", 4.5, 2.0, nullptr},
  }));
  // In SQL a NULL game or start time makes the joined text NULL, and group_concat leaves NULLs
  // out. Five parts therefore show that all five records got both, with the times in 24-hour form.
  EXPECT_EQ(query_value(device.db_file, "SELECT group_concat(game || ' ' || start_time, '|') FROM sessions"),
            "NL Hold'em 19:00|PLO 18:30|NL Hold'em 20:00|NLH MTT 14:00|PLO 19:15");
}

// Where one column gives both, a field size marks a tournament whatever the
// game is called; a column of type words alone stays the type.
TEST(ImportMapped, AFieldSizeMakesAGameATournament) {
  LocalDevice device;
  // One row for each case: a game name with 120 entrants, the same name with no entrants, and a
  // name that says tournament by itself without a field size.
  testing::write_bytes(device.dir / "games.csv",
                       "Date,Game,Buy In,Cash Out,Entrants\n"
                       "2024-03-02,NL Hold'em,$100,$0,120\n"
                       "2024-03-03,NL Hold'em,$100,$150,\n"
                       "2024-03-04,Freeroll,$0,$20,\n");
  Json p = preview(device, device.path("games.csv"));
  EXPECT_EQ(p["plan"]["fields"]["game"], (Json{{"column", 1}}));
  EXPECT_EQ(p["plan"]["fields"]["type"], (Json{{"column", 1}}));
  ASSERT_EQ(import_mapped(device, device.path("games.csv"), p["plan"])["imported"], 3);
  // The first two records share a game name and differ in type, so only the field size can have
  // decided it. Freeroll becomes a tournament by its name alone.
  EXPECT_EQ(query_value(device.db_file, "SELECT group_concat(type || ' ' || game, '|') FROM sessions"),
            "Tournament NL Hold'em|Cash NL Hold'em|Tournament Freeroll");

  // The header is "Game" again, but the values are now type words only, so the suggestion must go
  // by the cells and not just by the header.
  testing::write_bytes(device.dir / "types.csv", "Date,Game,Buy In,Cash Out\n2024-03-02,Cash Game,1,2\n2024-03-03,MTT,1,2\n");
  Json types = preview(device, device.path("types.csv"));
  EXPECT_EQ(types["plan"]["fields"]["type"], (Json{{"column", 1}}));
  EXPECT_FALSE(types["plan"]["fields"].contains("game"));
}

// Trailing empty cells (a spreadsheet's extra commas) shift nothing.
TEST(ImportMapped, EmptyCellsPastTheHeaderAreNoShift) {
  LocalDevice device;
  // Both rows are longer than the four-cell header. The first has two empty extra cells and is
  // imported; the second has a fifth cell holding " x", which could mean a shifted row, so row 3
  // is skipped.
  testing::write_bytes(device.dir / "t.csv", "Date,Type,Buy In,Cash Out\n2024-03-02,Cash,1,2,,\n2024-03-03,Cash,1,2, x\n");
  Json p = preview(device, device.path("t.csv"));
  EXPECT_EQ(p["would_import"], 1);
  EXPECT_EQ(p["skipped_rows"][0]["row"], 3);
}

// This file has a profit column but no cash-out, so the suggested plan must leave "cash_out" out
// and still be complete enough to import.
TEST(ImportMapped, SemicolonsDecimalCommasAndAByteOrderMark) {
  LocalDevice device;
  Json p = preview(device, fixture("semicolon_decimal_comma.csv"));
  EXPECT_EQ(p["delimiter"], ";");
  EXPECT_EQ(p["header"][0], "Date");  // the byte-order mark is not part of it
  EXPECT_EQ(p["plan"]["date_order"], "DD.MM.YYYY");
  EXPECT_EQ(p["plan"]["number_style"], "1.234,56");
  EXPECT_EQ(p["plan"]["fields"], (Json{{"date", {{"column", 0}}},
                                       {"type", {{"column", 1}}},
                                       {"buy_in", {{"column", 2}}},
                                       {"profit", {{"column", 3}}},
                                       {"location", {{"column", 4}}},
                                       {"duration", {{"column", 5}}},
                                       {"big_blind", {{"column", 6}}}}));

  Json result = import_mapped(device, fixture("semicolon_decimal_comma.csv"), p["plan"]);
  EXPECT_EQ(result["skipped_rows"], skipped({{5, "date '31.04.2021' is not a real date"}}));
  // The sums run both ways: 1234.5 with a result of -234.5 gives 1000, and 100 with a result of
  // 250 gives 350. A decimal comma read as a thousands mark would show here at once.
  EXPECT_EQ(stored(device), (Json{
      // cash-out from buy-in plus the result
      {"2021-03-04", "Cash", 1234.5, 1000.0, "Spielbank Berlin", 3.75, 2.0, nullptr},
      {"2021-03-15", "Tournament", 100.0, 350.0, "Casino Wien", 3.75, nullptr, nullptr},
      {"2021-03-21", "Cash", 500.0, 379.75, "Spielbank Berlin", 3.75, 1.0, nullptr},
  }));
}

TEST(ImportMapped, TabsQuotedLineBreaksAndRowsOfTheWrongLength) {
  LocalDevice device;
  Json p = preview(device, fixture("tab_quoted_breaks.csv"));
  EXPECT_EQ(p["delimiter"], "\t");
  // The two rows of the wrong length are counted here; they drop out only when the records are
  // read.
  EXPECT_EQ(p["row_count"], 5);
  // Inside a quoted cell a doubled quote stands for one quote, and a line break belongs to the
  // value instead of ending the record.
  EXPECT_EQ(p["rows"][0][3], "Casino \"Royal\"\nHall B");
  // A value that is no type word reads as a cash game until the user says otherwise.
  EXPECT_EQ(p["plan"]["type_map"], (Json{{"Ring", "Cash"}, {"SNG", "Tournament"}, {"Home Game", "Cash"}, {"Cash", "Cash"}}));

  Json result = import_mapped(device, fixture("tab_quoted_breaks.csv"), p["plan"]);
  // Row numbers count records, the header being row 1: the quoted line breaks
  // do not shift them.
  // The Notes column is read too (it is the eighth the plan reads), its line break kept.
  // A row with more cells than the header is left out, never read shifted.
  EXPECT_EQ(result["skipped_rows"], skipped({{5, "has 4 cells where the plan reads 8"},
                                             {6, "has 9 cells where the header has 8"}}));
  // COALESCE is needed because group_concat leaves out NULL: without it the two records that have
  // no notes would vanish from the text.
  EXPECT_EQ(query_value(device.db_file, "SELECT group_concat(COALESCE(notes, '-'), '|') FROM sessions"),
            "long\nnote|-|-");
  EXPECT_EQ(stored(device), (Json{
      {"2022-01-05", "Cash", 1000.0, 1250.0, "Casino \"Royal\"\nHall B", 4.5, 10.0, nullptr},
      {"2022-01-06", "Tournament", 50.0, 0.0, "Online", 1.0, nullptr, nullptr},
      {"2022-01-07", "Cash", 100.0, 120.0, "Mike's", 2.0, 2.0, nullptr},
  }));

  // The user sets the home game to be skipped: that row stays out.
  LocalDevice again;
  // Only one entry of the suggested map changes, and the import goes into a fresh log, so the
  // count falls from 3 to 2 for that reason alone. The skipped home game is row 4 and comes before
  // rows 5 and 6 in the list.
  Json plan = p["plan"];
  plan["type_map"]["Home Game"] = "";
  Json without_home = import_mapped(again, fixture("tab_quoted_breaks.csv"), plan);
  EXPECT_EQ(without_home["imported"], 2);
  EXPECT_EQ(without_home["skipped_rows"][0], (Json{{"row", 4}, {"reason", "type 'Home Game' is set to be skipped"}}));
}

// No date in this file has a number above 12 in the day or month place, so both orders fit each
// row. The preview must leave the order null, and an import with that plan must be refused before
// the safety copy.
TEST(ImportMapped, AmbiguousDatesWaitForTheUsersChoice) {
  LocalDevice device;
  const std::string file = fixture("ambiguous_dates.csv");
  Json p = preview(device, file);
  EXPECT_EQ(p["date_order_ambiguous"], true);
  EXPECT_EQ(p["plan"]["date_order"], nullptr);
  // The plan also lacks a cash-out at this point, but one error is reported at a time and the date
  // order is the one named.
  EXPECT_EQ(p["plan_error"], "Choose how the dates are written.");
  EXPECT_EQ(p["would_import"], 0);
  EXPECT_EQ(import_mapped(device, file, p["plan"])["ok"], false);
  EXPECT_EQ(import_copies(device), 0u);

  // "Take" is no known header: the user names it the cash-out and picks the order.
  Json plan = p["plan"];
  EXPECT_FALSE(plan["fields"].contains("cash_out"));
  plan["fields"]["cash_out"] = {{"column", 3}};
  // The same three cells are read both ways: 01/02/2021 is 1 February with the day first and 2
  // January with the month first.
  for (const auto& [order, dates] : {std::pair<const char*, Json>{"DD/MM/YYYY", {"2021-02-01", "2021-04-03", "2021-11-12"}},
                                     std::pair<const char*, Json>{"MM/DD/YYYY", {"2021-01-02", "2021-03-04", "2021-12-11"}}}) {
    plan["date_order"] = order;
    Json checked = preview(device, file, plan);
    EXPECT_EQ(checked["plan_error"], nullptr) << order;
    EXPECT_EQ(checked["would_import"], 3) << order;
    // A new log for each order keeps the records of the first pass out of the second. Both
    // readings leave the rows in the same date order, so rows[2] is the same line of the file each
    // time.
    LocalDevice fresh;
    EXPECT_EQ(import_mapped(fresh, file, plan)["imported"], 3) << order;
    Json rows = stored(fresh);
    EXPECT_EQ((Json{rows[0][0], rows[1][0], rows[2][0]}), dates) << order;
    EXPECT_EQ(rows[2][1], "Tournament") << order;  // "Tourney"
  }
}

// The file has a type column, with a "Tourney" in it, but the plan gives a constant instead.
// DISTINCT must then leave a single pair, which shows that the constant wins over the cell in each
// record. The plan names no number style or delimiter, so those two may be left out.
TEST(ImportMapped, ConstantsStandForMissingColumns) {
  LocalDevice device;
  Json plan = {{"date_order", "MM/DD/YYYY"},
               {"fields", {{"date", {{"column", 0}}}, {"type", {{"constant", "Cash"}}}, {"buy_in", {{"column", 2}}},
                           {"cash_out", {{"column", 3}}}, {"location", {{"constant", "The club"}}}}}};
  Json result = import_mapped(device, fixture("ambiguous_dates.csv"), plan);
  EXPECT_EQ(result["imported"], 3);
  EXPECT_EQ(query_value(device.db_file, "SELECT group_concat(DISTINCT type || '/' || location) FROM sessions"),
            "Cash/The club");
}

// "own_layout" needs both the known header names and dates in the form YYYY-MM-DD. The two small
// files share a header and differ only in how the date is written.
TEST(ImportMapped, VarniosOwnFileIsLeftToTheOwnLayoutImport) {
  LocalDevice device;
  testing::write_bytes(device.dir / "own.csv", "Date,Type,Buy-in,Cash out\n2024-04-01,Cash,200,450\n");
  EXPECT_EQ(preview(device, (device.dir / "own.csv").string())["own_layout"], true);
  EXPECT_EQ(preview(device, fixture("ambiguous_dates.csv"))["own_layout"], false);
  // The same names with dates the own-layout import cannot read.
  testing::write_bytes(device.dir / "us.csv", "Date,Type,Buy-in,Cash out\n04/01/2024,Cash,200,450\n");
  EXPECT_EQ(preview(device, (device.dir / "us.csv").string())["own_layout"], false);
}

// Each case changes one thing in a plan that works, then expects the same message from the import
// and, where the plan is an object, from the preview.
TEST(ImportMapped, MalformedPlansFailBeforeAnythingIsWritten) {
  const Json good = {{"date_order", "DD/MM/YYYY"},
                     {"fields", {{"date", {{"column", 0}}}, {"type", {{"column", 1}}}, {"buy_in", {{"column", 2}}},
                                 {"cash_out", {{"column", 3}}}}}};
  // Works on a copy, so the cases cannot affect each other. Assigning through a JSON pointer
  // replaces an entry or creates a missing one, which is how "/number_style" and "/fields/stack"
  // get in.
  auto with = [&](const char* pointer, const Json& value) {
    Json plan = good;
    plan[Json::json_pointer(pointer)] = value;
    return plan;
  };
  auto without = [&](const char* field) {
    Json plan = good;
    plan["fields"].erase(field);
    return plan;
  };
  // The file has 5 columns, so 5 is the first index past the end and -1 the first before the
  // start. The text "2" is refused as well: a column has to be a number, not digits in a string.
  const std::pair<Json, const char*> cases[] = {
      {with("/fields/stack", {{"column", 4}}), "Unknown field 'stack' in the import plan."},
      {with("/fields/buy_in", {{"column", 5}}),
       "The column of the field 'buy_in' must be a whole number from 0 to 4: the file has 5 columns."},
      {with("/fields/buy_in", {{"column", -1}}),
       "The column of the field 'buy_in' must be a whole number from 0 to 4: the file has 5 columns."},
      {with("/fields/buy_in", {{"column", "2"}}),
       "The column of the field 'buy_in' must be a whole number from 0 to 4: the file has 5 columns."},
      {with("/fields/buy_in", {{"row", 2}}),
       "The field 'buy_in' needs {\"column\": n} or {\"constant\": text} in the import plan."},
      {with("/fields/type", {{"constant", "Poker"}}), "The constant 'Poker' of the type does not read as one."},
      {with("/fields/buy_in", {{"constant", "ten"}}), "The constant 'ten' of the buy-in does not read as one."},
      {without("date"), "Choose which column holds the date."},
      {without("type"), "Choose which column says cash or tournament, or say that every row is one of them."},
      {without("buy_in"), "Choose which column holds the buy-in."},
      {without("cash_out"),
       "Choose which column holds the cash-out, or the profit to work it out from."},
      {with("/fields/end", {{"column", 4}}),
       "Hours from an end time need the start time too: choose the column that holds it."},
      {with("/fields/expenses", {{"constant", "-1"}}), "The constant '-1' of the expenses does not read as one."},
      {with("/date_order", "DD-MM-YYYY"),
       "The date order must be YYYY-MM-DD, MM/DD/YYYY, DD/MM/YYYY or DD.MM.YYYY."},
      {with("/date_order", nullptr), "Choose how the dates are written."},
      {with("/number_style", "1 234,56"), "The number style must be \"1,234.56\" or \"1.234,56\"."},
      {with("/delimiter", "|"), "The delimiter must be a comma, a semicolon or a tab."},
      {with("/type_map", {{"Ring", "Cash game"}}),
       "The type map gives 'Ring' a type other than Cash, Tournament or \"\" (skip)."},
      {with("/fields", Json::array()), "The import plan needs \"fields\": an object from field names to sources."},
      {Json::array(), "The import plan must be an object."},
  };
  // One log serves all the cases, so the two checks after the loop cover them together: a single
  // write by any of them would show.
  LocalDevice device;
  const std::string file = fixture("ambiguous_dates.csv");
  for (const auto& [plan, message] : cases) {
    EXPECT_EQ(import_mapped(device, file, plan), (Json{{"ok", false}, {"error", message}})) << plan.dump();
    if (plan.is_object()) {
      EXPECT_EQ(preview(device, file, plan)["plan_error"], message) << plan.dump();
      continue;
    }
    // With no object to hold suggestions or a "plan_error", the preview has to throw. ADD_FAILURE
    // catches the case where it returns normally.
    try {  // no plan at all: the preview itself is refused
      preview(device, file, plan);
      ADD_FAILURE() << "previewed with " << plan.dump();
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), std::string(message));
    }
  }
  EXPECT_EQ(import_copies(device), 0u);
  EXPECT_EQ(query_value(device.db_file, "SELECT count(*) FROM sessions"), 0);
  // Shows that the refusals came from the changed entries and not from the base plan or the file.
  // It has to stay last, since it writes records and a safety copy.
  EXPECT_EQ(import_mapped(device, file, good)["imported"], 3);  // the good plan itself runs
}

TEST(ImportMapped, FilesThatAreNotTextOrNotThere) {
  LocalDevice device;
  // The plan itself is valid for a file of one column, which is why three fields share column 0.
  // The errors below can then only come from the file.
  const Json plan = {{"date_order", "YYYY-MM-DD"},
                     {"fields", {{"date", {{"column", 0}}}, {"type", {{"constant", "Cash"}}},
                                 {"buy_in", {{"column", 0}}}, {"cash_out", {{"column", 0}}}}}};
  // The length is given because a string made from the bare literal would end at the first zero
  // byte. "date" and the line break fill positions 0 to 4, so the first zero is at 5.
  testing::write_bytes(device.dir / "zeros.csv", std::string("date\n\0\0\0", 8));
  // Byte 0xE9 opens a three-byte sequence in UTF-8, but a line break follows it. Five bytes for
  // the first line and three for "caf" put it at position 8.
  testing::write_bytes(device.dir / "latin1.csv", "date\ncaf\xE9\n");
  const std::pair<std::string, std::string> cases[] = {
      {(device.dir / "zeros.csv").string(), "The file is not text: it holds a zero byte at position 5."},
      {(device.dir / "latin1.csv").string(),
       "The file is not valid UTF-8 text: byte 0xe9 at position 8 cannot be decoded."},
      {(device.dir / "missing.csv").string(),
       "Can't read " + (device.dir / "missing.csv").string() + ": No such file or directory"},
  };
  for (const auto& [path, message] : cases) {
    EXPECT_EQ(import_mapped(device, path, plan), (Json{{"ok", false}, {"error", message}})) << path;
    try {
      // File errors are thrown here even though no plan was given: there is no content to suggest
      // a plan from.
      preview(device, path);
      ADD_FAILURE() << "the preview of " << path << " did not fail";
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  EXPECT_EQ(import_copies(device), 0u);
}

// A huge cell must not be carried whole into what the page receives: the preview cuts a cell to
// 200 characters and a reason quotes 40, each followed by an ellipsis.
TEST(ImportMapped, AFiftyMegabyteCellStaysOutOfThePreviewAndTheReasons) {
  LocalDevice device;
  const std::string big(50 << 20, 'x');
  testing::write_bytes(device.dir / "big.csv", "Date,Type,Buy In,Cash Out,Notes\n" + big + ",Cash,1,2,\n2021-01-02,Cash,1,2,x\n");
  const std::string file = (device.dir / "big.csv").string();
  Json p = preview(device, file);
  EXPECT_EQ(p["rows"][0][0], std::string(200, 'x') + "…");
  EXPECT_EQ(p["row_count"], 2);
  // Limits the whole answer, not just the one cell, so a copy of the value in any other part of
  // the preview would fail here.
  EXPECT_LT(p.dump().size(), 10000u);
  // Sets the date order by hand, so the import does not depend on what is suggested when one of
  // the two date cells is no date.
  p["plan"]["date_order"] = "YYYY-MM-DD";
  Json result = import_mapped(device, file, p["plan"]);
  EXPECT_EQ(result["skipped_rows"], skipped({{2, ("date '" + std::string(40, 'x') + "…' does not read as YYYY-MM-DD").c_str()}}));
  // The oversized row costs only itself; the ordinary row after it is still imported.
  EXPECT_EQ(result["imported"], 1);
}

// Covers a failure after the plan and file have passed: the trigger aborts one insert in the
// middle of the transaction. The log must end empty, with no nudge sent, while the safety copy
// stays.
TEST(ImportMapped, AFailingInsertLeavesNothingBehind) {
  LocalDevice device;
  // The engine refuses the third record: the two before it must go too.
  query_value(device.db_file,
              "CREATE TRIGGER refuse BEFORE INSERT ON sessions WHEN NEW.buy_in = 50 "
              "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  // A valid plan with a chosen date order, so the import gets past its checks and the trigger is
  // what stops it.
  Json plan = {{"date_order", "DD/MM/YYYY"},
               {"fields", {{"date", {{"column", 0}}}, {"type", {{"column", 1}}}, {"buy_in", {{"column", 2}}},
                           {"cash_out", {{"column", 3}}}}}};
  Json result = import_mapped(device, fixture("ambiguous_dates.csv"), plan);
  EXPECT_EQ(result["ok"], false);
  // The engine's own message reaches the caller unchanged, in the same {"ok", "error"} form as a
  // refused plan.
  EXPECT_EQ(result["error"], "refused by the test");
  EXPECT_EQ(query_value(device.db_file, "SELECT count(*) FROM sessions"), 0);
  EXPECT_EQ(device.nudges, 0);
  EXPECT_EQ(import_copies(device), 1u);  // the safety copy was taken first
}

}  // namespace
}  // namespace varnio
