// The year summary against a small log worked out by hand, its CSV file and
// its file dialog.
#include <gtest/gtest.h>

#include "base/errors.hpp"
#include "base/result.hpp"
#include "api/page_printer.hpp"
#include "tests/support/add_record.hpp"
#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"
#include "tests/support/scripted_dialogs.hpp"
#include "transfer/summary_csv.hpp"

using namespace varnio;
using varnio::testing::add;
using varnio::testing::LocalDevice;
using varnio::testing::ScriptedDialogs;

namespace {

Json summary(LocalDevice& d, const Json& year, const Json& filter = nullptr) {
  return d.call("get_year_summary", Json::array({year, filter}));
}

// The signed figures of a row, in the order the answer holds them.
Json signed_figures(int64_t sessions, int64_t winning, int64_t losing, double hours, double gross_winnings,
                    double gross_losses, double net, double expenses, double net_after_expenses) {
  return Json{{"sessions", sessions},     {"winning_sessions", winning}, {"losing_sessions", losing},
              {"hours", hours},           {"gross_winnings", gross_winnings}, {"gross_losses", gross_losses},
              {"net", net},               {"expenses", expenses},        {"net_after_expenses", net_after_expenses}};
}

Json with_key(const char* member, Json value, Json figures) {
  Json row = Json::object();
  row[member] = std::move(value);
  for (auto& [k, v] : figures.items()) row[k] = v;
  return row;
}

// 2023 by hand, ids in the order added:
//   1  01-10 Cash  +200  4 h  Casino NLH  expenses 20
//   2  01-20 Cash  -150  2 h  Casino PLO
//   3  02-05 Cash   -60  3 h  Club         expenses 15   (a losing month)
//   4  03-01 Tour   -50  5 h  Club         buy-in 50, nothing back
//   5  03-15 Tour  +200  6 h       NLH     buy-in 30, back 230
//   6  12-31 Cash     0  no hours          neither a win nor a loss
//   7  06-01 Cash +1000, deleted           a tombstone counts nowhere
// and one record on each side of the year, none in 2021.
void add_fixture(LocalDevice& d) {
  add(d, "Cash", 100, 300, "2023-01-10", {{"hours", 4}, {"location", "Casino"}, {"game", "NLH"}, {"expenses", 20}});
  add(d, "Cash", 200, 50, "2023-01-20", {{"hours", 2}, {"location", "Casino"}, {"game", "PLO"}});
  add(d, "Cash", 100, 40, "2023-02-05", {{"hours", 3}, {"location", "Club"}, {"expenses", 15}});
  add(d, "Tournament", 50, 0, "2023-03-01", {{"hours", 5}, {"location", "Club"}});
  add(d, "Tournament", 30, 230, "2023-03-15", {{"hours", 6}, {"game", "NLH"}});
  add(d, "Cash", 100, 100, "2023-12-31");
  add(d, "Cash", 0, 1000, "2023-06-01", {{"location", "Casino"}});
  ASSERT_EQ(d.call("delete_session", Json::array({7})), ok_result());
  add(d, "Cash", 0, 500, "2022-12-31", {{"location", "Casino"}});
  add(d, "Cash", 70, 0, "2024-01-01", {{"location", "Club"}});
}

}  // namespace

TEST(YearSummary, FiguresOfAYearByHand) {
  LocalDevice d;
  add_fixture(d);
  Json s = summary(d, 2023);

  std::vector<std::string> keys;
  for (auto& [k, v] : s.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"year", "sessions", "winning_sessions", "losing_sessions", "hours",
                                            "gross_winnings", "gross_losses", "net", "expenses",
                                            "net_after_expenses", "months", "cash", "tournaments", "by_location",
                                            "by_game", "biggest_win", "biggest_loss", "years", "large_wins",
                                            "loss_estimate", "logged"}));
  EXPECT_EQ(s["year"], 2023);
  // Wins 200 + 200; losses -150 - 60 - 50; hours 4+2+3+5+6; expenses 20 + 15.
  const Json year_figures = signed_figures(6, 2, 3, 20, 400, -260, 140, 35, 105);
  for (auto& [k, v] : year_figures.items()) EXPECT_EQ(s[k], v) << k;

  ASSERT_EQ(s["months"].size(), 12u);
  EXPECT_EQ(s["months"][0], with_key("month", "2023-01", signed_figures(2, 1, 1, 6, 200, -150, 50, 20, 30)));
  EXPECT_EQ(s["months"][1], with_key("month", "2023-02", signed_figures(1, 0, 1, 3, 0, -60, -60, 15, -75)));
  EXPECT_EQ(s["months"][2], with_key("month", "2023-03", signed_figures(2, 1, 1, 11, 200, -50, 150, 0, 150)));
  EXPECT_EQ(s["months"][5], with_key("month", "2023-06", signed_figures(0, 0, 0, 0, 0, 0, 0, 0, 0)))
      << "the deleted record";
  EXPECT_EQ(s["months"][11], with_key("month", "2023-12", signed_figures(1, 0, 0, 0, 0, 0, 0, 0, 0)));

  // Cash: 200 - 150 - 60 + 0 over 4 + 2 + 3 hours (the record without hours adds none).
  EXPECT_EQ(s["cash"], (Json{{"sessions", 4}, {"profit", -10.0}, {"hours", 9.0}, {"hourly", -1.11}}));
  // Tournaments: buy-ins 50 + 30, back 0 + 230; ROI 150 / 80.
  EXPECT_EQ(s["tournaments"], (Json{{"sessions", 2}, {"buy_ins", 80.0}, {"cashes", 230.0}, {"itm", 1},
                                    {"profit", 150.0}, {"roi", 187.5}}));
  EXPECT_EQ(s["by_location"],
            (Json::array({with_key("key", "Casino", signed_figures(2, 1, 1, 6, 200, -150, 50, 20, 30)),
                          with_key("key", "Club", signed_figures(2, 0, 2, 8, 0, -110, -110, 15, -125))})));
  EXPECT_EQ(s["by_game"], (Json::array({with_key("key", "NLH", signed_figures(2, 2, 0, 10, 400, 0, 400, 20, 380)),
                                        with_key("key", "PLO", signed_figures(1, 0, 1, 2, 0, -150, -150, 0, -150))})));
  // Two wins of 200: the older record is the biggest.
  EXPECT_EQ(s["biggest_win"],
            (Json{{"id", 1}, {"date", "2023-01-10"}, {"type", "Cash"}, {"location", "Casino"}, {"profit", 200.0}}));
  EXPECT_EQ(s["biggest_loss"],
            (Json{{"id", 2}, {"date", "2023-01-20"}, {"type", "Cash"}, {"location", "Casino"}, {"profit", -150.0}}));
  EXPECT_EQ(s["years"], (Json::array({2024, 2023, 2022})));
}

TEST(YearSummary, AYearWithoutSessions) {
  LocalDevice d;
  add_fixture(d);
  Json s = summary(d, "2021");  // text holding a whole number reads too
  EXPECT_EQ(s["year"], 2021);
  const Json nothing = signed_figures(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (auto& [k, v] : nothing.items()) EXPECT_EQ(s[k], v) << k;
  EXPECT_EQ(s["months"].size(), 12u);
  EXPECT_EQ(s["months"][0]["month"], "2021-01");
  EXPECT_EQ(s["cash"], (Json{{"sessions", 0}, {"profit", 0.0}, {"hours", 0.0}, {"hourly", nullptr}}));
  EXPECT_EQ(s["tournaments"]["roi"], nullptr);
  EXPECT_EQ(s["by_location"], Json::array());
  EXPECT_EQ(s["by_game"], Json::array());
  EXPECT_EQ(s["biggest_win"], nullptr);
  EXPECT_EQ(s["biggest_loss"], nullptr);
  EXPECT_EQ(s["years"], (Json::array({2024, 2023, 2022}))) << "the year choice does not depend on the year asked";

  LocalDevice empty;
  EXPECT_EQ(summary(empty, 2023)["years"], Json::array());
}

TEST(YearSummary, TheFilterNarrowsTheYear) {
  LocalDevice d;
  add_fixture(d);
  struct Case {
    Json filter;
    int64_t sessions;
    double net;
  } cases[] = {
      {Json{{"type", "Tournament"}}, 2, 150},
      {Json{{"location", "Club"}}, 2, -110},
      {Json{{"end_date", "2023-01-31"}}, 2, 50},
      {Json{{"start_date", "2023-03-01"}, {"end_date", "2024-12-31"}}, 3, 150},
      {Json{{"start_date", "2024-01-01"}}, 0, 0},
  };
  for (const Case& c : cases) {
    Json s = summary(d, 2023, c.filter);
    EXPECT_EQ(s["sessions"], c.sessions) << c.filter.dump();
    EXPECT_EQ(s["net"], c.net) << c.filter.dump();
  }
  EXPECT_EQ(summary(d, 2023, Json{{"type", "Tournament"}})["cash"]["hourly"], nullptr);
}

TEST(YearSummary, DatesWithOneDigitMonthsAndDays) {
  LocalDevice d;
  // Stored as written: one-digit months sort after "2023-12-31" as text, yet
  // belong to the year; each goes to its own month.
  add(d, "Cash", 0, 10, "2023-9-5");
  add(d, "Cash", 0, 20, "2023-1- 7");
  add(d, "Cash", 0, 40, "2023-11-1");
  add(d, "Cash", 0, 80, "2024-1-1");
  Json s = summary(d, 2023);
  EXPECT_EQ(s["sessions"], 3);
  EXPECT_EQ(s["net"], 70.0);
  EXPECT_EQ(s["months"][0]["net"], 20.0);
  EXPECT_EQ(s["months"][8]["net"], 10.0);
  EXPECT_EQ(s["months"][10]["net"], 40.0);
  EXPECT_EQ(summary(d, 2024)["net"], 80.0);
}

TEST(YearSummary, RefusesWhatIsNoYear) {
  LocalDevice d;
  for (const Json& year : {Json(nullptr), Json("twenty"), Json(0), Json(10000), Json(-1), Json("2023.5")})
    EXPECT_THROW(summary(d, year), ValidationError) << year.dump();
  EXPECT_THROW(summary(d, 2023, Json("Cash")), ValidationError);
  EXPECT_EQ(summary(d, 9999)["months"][11]["month"], "9999-12");
  EXPECT_EQ(summary(d, 1)["months"][0]["month"], "0001-01");
}

TEST(YearSummaryCsv, TablesOfTheYearMonthsLocationsAndGames) {
  LocalDevice d;
  add_fixture(d);
  // Texts a spreadsheet would run, or that need quotes.
  add(d, "Cash", 10, 20, "2023-04-01", {{"location", "=SUM(A1)"}, {"game", "Stud, hi-lo"}});
  std::string csv = year_summary_csv(summary(d, 2023));
  auto has_line = [&](const std::string& line) { return csv.find("\r\n" + line + "\r\n") != std::string::npos; };
  EXPECT_EQ(csv.rfind(std::string(SUMMARY_CSV_HEADER) + "\r\n", 0), 0u);
  EXPECT_TRUE(has_line("Year,2023,7,20,410,-260,150,35,115")) << csv;
  EXPECT_TRUE(has_line("Month,February,1,3,0,-60,-60,15,-75")) << csv;
  EXPECT_TRUE(has_line("Month,June,0,0,0,0,0,0,0")) << csv;
  EXPECT_TRUE(has_line("Location,'=SUM(A1),1,0,10,0,10,0,10")) << csv;
  EXPECT_TRUE(has_line("Game,\"Stud, hi-lo\",1,0,10,0,10,0,10")) << csv;
  EXPECT_TRUE(has_line("figure,value")) << "the second table follows an empty line";
  // The hourly rate is over the timed records: the new one has no hours.
  EXPECT_TRUE(has_line("cash_profit,0")) << csv;
  EXPECT_TRUE(has_line("cash_hourly,-1.11")) << csv;
  EXPECT_TRUE(has_line("tournament_roi,187.5")) << csv;
  EXPECT_TRUE(has_line("biggest_loss_date,2023-01-20")) << csv;

  LocalDevice empty;
  std::string none = year_summary_csv(summary(empty, 2023));
  EXPECT_NE(none.find("\r\ncash_hourly,\r\n"), std::string::npos) << "a null figure is an empty cell";
  EXPECT_NE(none.find("\r\nbiggest_win,\r\nbiggest_win_date,\r\n"), std::string::npos);
}

namespace {
struct DialogDevice : ScriptedDialogs, LocalDevice {
  explicit DialogDevice(bool with_dialogs = true) : LocalDevice(with_dialogs ? this : nullptr) {}
};
}  // namespace

TEST(YearSummaryCsv, SavedWhereTheDialogSays) {
  DialogDevice d;
  add_fixture(d);
  d.answers = {d.path("tax-2023")};
  Json saved = d.call("export_year_summary_csv", Json::array({2023}));
  EXPECT_EQ(saved, (Json{{"ok", true}, {"path", d.path("tax-2023.csv")}}));
  EXPECT_EQ(d.last_file_name, "varnio_summary_2023.csv");
  EXPECT_EQ(d.last_filters, (std::vector<std::string>{"CSV file (*.csv)", "All files (*.*)"}));
  std::string bytes = varnio::testing::read_bytes(d.path("tax-2023.csv"));
  EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF" + std::string(SUMMARY_CSV_HEADER), 0), 0u);
  EXPECT_EQ(bytes.substr(3), year_summary_csv(summary(d, 2023)));

  d.answers = {nullptr};
  EXPECT_EQ(d.call("export_year_summary_csv", Json::array({2023, nullptr, "mine.csv"})),
            (Json{{"ok", false}, {"cancelled", true}}));
  EXPECT_EQ(d.last_file_name, "mine.csv");

  // A bad year fails before any dialog shows.
  int shown = d.shown;
  Json refused = d.call("export_year_summary_csv", Json::array({"soon"}));
  EXPECT_EQ(refused["ok"], false);
  EXPECT_EQ(d.shown, shown);

  DialogDevice no_window(false);
  EXPECT_EQ(no_window.call("export_year_summary_csv", Json::array({2023}))["ok"], false);
}

namespace {
// Records what it was asked to print instead of printing.
struct RecordingPrinter : PagePrinter {
  std::vector<std::pair<std::string, Paper>> printed;
  std::string fail_with;
  void print_to_pdf(const std::string& path, Paper paper) override {
    if (!fail_with.empty()) throw std::runtime_error(fail_with);
    printed.emplace_back(path, paper);
  }
};
struct PrintingDevice : ScriptedDialogs, RecordingPrinter, LocalDevice {
  PrintingDevice() : LocalDevice(this, this) {}
};
}  // namespace

TEST(ReportPdf, PrintsToTheFileTheDialogNamesOnThePaperAsked) {
  PrintingDevice d;
  d.answers = {d.path("summary"), d.path("summary.PDF"), nullptr};
  EXPECT_EQ(d.call("save_report_pdf", Json::array({2023})), (Json{{"ok", true}, {"path", d.path("summary.pdf")}}));
  EXPECT_EQ(d.last_file_name, "varnio_summary_2023.pdf");
  EXPECT_EQ(d.last_filters, (std::vector<std::string>{"PDF document (*.pdf)", "All files (*.*)"}));
  EXPECT_EQ(d.call("save_report_pdf", Json::array({"2023", "Letter"}))["path"], d.path("summary.PDF"));
  EXPECT_EQ(d.call("save_report_pdf", Json::array({2023, "A4"})), (Json{{"ok", false}, {"cancelled", true}}));
  ASSERT_EQ(d.printed.size(), 2u);
  EXPECT_EQ(d.printed[0], std::make_pair(d.path("summary.pdf"), Paper::A4));
  EXPECT_EQ(d.printed[1], std::make_pair(d.path("summary.PDF"), Paper::Letter));

  // A paper or year it does not know, before any dialog; a failed print says why.
  int shown = d.shown;
  EXPECT_EQ(d.call("save_report_pdf", Json::array({2023, "A5"}))["ok"], false);
  EXPECT_EQ(d.call("save_report_pdf", Json::array({"soon"}))["ok"], false);
  EXPECT_EQ(d.shown, shown);
  d.fail_with = "The PDF could not be written: disk full";
  d.answers = {d.path("full.pdf")};
  EXPECT_EQ(d.call("save_report_pdf", Json::array({2023})),
            (Json{{"ok", false}, {"error", "The PDF could not be written: disk full"}}));

  LocalDevice no_window;
  EXPECT_EQ(no_window.call("save_report_pdf", Json::array({2023})),
            (Json{{"ok", false}, {"error", "Saving as PDF needs the program's window."}}));
}

// In the money is a cash-out above 0, whatever the buy-in: a min-cash below
// the buy-in counts, a cash-out of 0 does not. 2024 by hand:
//   buy-in 100, back 40   in the money (below the buy-in)
//   buy-in 100, back 0    not
//   buy-in 20,  back 300  in the money
//   buy-in 50,  back 50   in the money (even)
// buy-ins 270, cashes 390, profit 120, ROI 44.4 %.
TEST(YearSummary, InTheMoneyIsACashOutAboveZero) {
  LocalDevice d;
  add(d, "Tournament", 100, 40, "2024-02-01");
  add(d, "Tournament", 100, 0, "2024-02-02");
  add(d, "Tournament", 20, 300, "2024-02-03");
  add(d, "Tournament", 50, 50, "2024-02-04");
  EXPECT_EQ(summary(d, 2024)["tournaments"], (Json{{"sessions", 4}, {"buy_ins", 270.0}, {"cashes", 390.0}, {"itm", 3},
                                                   {"profit", 120.0}, {"roi", 44.4}}));
}
