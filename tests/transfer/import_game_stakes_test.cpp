// A tracker's single Game column: the stakes written in a cash game's name
// become its blinds, a game whose rows all carry a field size is a
// tournament in the type list as in the records, and a date no order reads
// is named by its row.
#include <gtest/gtest.h>

#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"
#include "transfer/readers/stakes.hpp"

namespace varnio {
namespace {

using testing::LocalDevice;
using testing::query_value;

Json preview(LocalDevice& device, const std::string& path, const Json& plan = nullptr) {
  return device.call("preview_csv", Json::array({path, plan}));
}

TEST(Stakes, SplitOutOfAGamesName) {
  struct Case {
    const char* text;
    const char* game;  // nullptr: no stakes in it
    std::optional<double> small_blind, big_blind, straddle;
  };
  const Case cases[] = {
      {"NL Hold'em 1/2", "NL Hold'em", 1, 2, std::nullopt},
      {"NLH 2/5", "NLH", 2, 5, std::nullopt},
      {"PLO $1/$2", "PLO", 1, 2, std::nullopt},
      {"1/2 NL", "NL", 1, 2, std::nullopt},
      {"$0.50/$1 PLO Hi-Lo", "PLO Hi-Lo", 0.5, 1, std::nullopt},
      {"NLH 5/10/20", "NLH", 5, 10, 20},
      {"Sunday Deepstack $250 NLH", nullptr, {}, {}, {}},  // a buy-in, not stakes
      {"NL200", nullptr, {}, {}, {}},                      // a level: no small blind
      {"1/2", nullptr, {}, {}, {}},                        // no game left
      {"NLH 1/x", nullptr, {}, {}, {}},
      {"", nullptr, {}, {}, {}},
  };
  for (const Case& c : cases) {
    auto split = split_game_and_stakes(c.text, NumberStyle::DecimalPoint);
    ASSERT_EQ(split.has_value(), c.game != nullptr) << c.text;
    if (!split) continue;
    EXPECT_EQ(split->game, c.game) << c.text;
    EXPECT_EQ(split->stakes.small_blind, c.small_blind) << c.text;
    EXPECT_EQ(split->stakes.big_blind, *c.big_blind) << c.text;
    EXPECT_EQ(split->stakes.straddle, c.straddle) << c.text;
  }
  auto comma = split_game_and_stakes("NLH 0,50/1,00", NumberStyle::DecimalComma);
  ASSERT_TRUE(comma.has_value());
  EXPECT_EQ(comma->stakes.small_blind, 0.5);
}

// Hand-worked: 1/2 +150 over 5 h, 2/5 −80, 1/2 +30; the tournament keeps its
// whole name and no blinds.
TEST(ImportMapped, StakesInTheGameColumnFillTheBlindsAndTheGame) {
  LocalDevice device;
  testing::write_bytes(device.dir / "games.csv",
                       "Date,Game,Buy In,Cash Out,Hours\n"
                       "2024-03-02,NL Hold'em 1/2,$200,$350,5\n"
                       "2024-03-03,NLH 2/5,$500,$420,3\n"
                       "2024-03-04,PLO $1/$2,$300,$330,2\n"
                       "2024-03-05,NLH MTT,$100,$0,4\n"
                       "2024-03-06,1/2 NL,$100,$100,1\n");
  Json p = preview(device, device.path("games.csv"));
  ASSERT_EQ(p["plan_error"], nullptr);
  EXPECT_EQ(p["plan"]["fields"]["game"], (Json{{"column", 1}}));
  EXPECT_EQ(p["plan"]["fields"]["type"], (Json{{"column", 1}}));
  auto blinds = [](const Json& r) { return Json{r["type"], r["game"], r["small_blind"], r["big_blind"]}; };
  Json previewed = Json::array();
  for (const Json& r : p["records"]) previewed.push_back(blinds(r));
  const Json expected{{"Cash", "NL Hold'em", 1.0, 2.0}, {"Cash", "NLH", 2.0, 5.0}, {"Cash", "PLO", 1.0, 2.0},
                      {"Tournament", "NLH MTT", nullptr, nullptr}, {"Cash", "NL", 1.0, 2.0}};
  EXPECT_EQ(previewed, expected);

  ASSERT_EQ(device.call("import_csv_mapped", Json::array({device.path("games.csv"), p["plan"]}))["imported"], 5);
  Json stored = Json::array();
  Json sessions = device.call("get_sessions", Json::array({nullptr}));
  for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) stored.push_back(blinds(*it));
  EXPECT_EQ(stored, expected);
  // The cash rows now give a bb/100: (150/2 − 80/5 + 30/2 + 0) big blinds = 74 bb over 11 h.
  Json stakes = device.call("get_insights", Json::array({Json{{"type", "Cash"}}}))["by_stake"];
  ASSERT_EQ(stakes.size(), 2u);
  EXPECT_EQ(stakes[0]["label"], "1/2");
  EXPECT_EQ(stakes[0]["profit"], 180.0);
  EXPECT_EQ(stakes[1]["label"], "2/5");

  // A Stakes column of its own says more: the game keeps its name as written.
  testing::write_bytes(device.dir / "both.csv", "Date,Game,Stakes,Buy In,Cash Out\n2024-04-01,NLH 1/2,2/5,1,2\n");
  Json both = preview(device, device.path("both.csv"));
  EXPECT_EQ(blinds(both["records"][0]), (Json{"Cash", "NLH 1/2", 2.0, 5.0}));
}

// A game name that says nothing of tournaments, every row with a field size:
// the type list suggests Tournament, as the records read. A name with a
// field size on one row only stays Cash in the list (that row alone is a
// tournament).
TEST(ImportMapped, TheTypeListAndTheRecordsAgreeOnFieldSizes) {
  LocalDevice device;
  testing::write_bytes(device.dir / "deep.csv",
                       "Date,Game,Buy In,Cash Out,Entrants\n"
                       "2024-03-02,Sunday Deepstack $250 NLH,$250,$0,120\n"
                       "2024-03-09,Sunday Deepstack $250 NLH,$250,$900,131\n"
                       "2024-03-03,NL Hold'em,$100,$0,40\n"
                       "2024-03-04,NL Hold'em,$100,$150,\n");
  Json p = preview(device, device.path("deep.csv"));
  Json listed = Json::object();
  for (const Json& v : p["type_values"]) listed[v["value"].get<std::string>()] = v["type"];
  EXPECT_EQ(listed, (Json{{"Sunday Deepstack $250 NLH", "Tournament"}, {"NL Hold'em", "Cash"}}));
  Json types = Json::array();
  for (const Json& r : p["records"]) types.push_back(r["type"]);
  EXPECT_EQ(types, (Json{"Tournament", "Tournament", "Tournament", "Cash"}));
}

// Dates that no order reads all of: the note names the row to look at and
// the order the other dates read in; dates that several orders read whole
// name none.
TEST(ImportMapped, ADateNoOrderReadsIsNamedByItsRow) {
  LocalDevice device;
  testing::write_bytes(device.dir / "mixed.csv",
                       "Date,Type,Buy In,Cash Out\n"
                       "13/01/2024,Cash,1,2\n"
                       "25/02/2024,Cash,1,2\n"
                       "02/14/2024,Cash,1,2\n"
                       "03/03/2024,Cash,1,2\n");
  Json p = preview(device, device.path("mixed.csv"));
  EXPECT_EQ(p["date_order_ambiguous"], true);
  EXPECT_EQ(p["unreadable_date"], (Json{{"row", 4}, {"value", "02/14/2024"}, {"others", "DD/MM/YYYY"}}));

  Json ambiguous = preview(device, VARNIO_SOURCE_DIR "/tests/fixtures/csv/ambiguous_dates.csv");
  EXPECT_EQ(ambiguous["date_order_ambiguous"], true);
  EXPECT_EQ(ambiguous["unreadable_date"], nullptr);
  testing::write_bytes(device.dir / "plain.csv", "Date,Type,Buy In,Cash Out\n2024-01-13,Cash,1,2\n");
  EXPECT_EQ(preview(device, device.path("plain.csv"))["unreadable_date"], nullptr);
}

}  // namespace
}  // namespace varnio
