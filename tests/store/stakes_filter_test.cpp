// The stakes filter: one member of the filter every read shares, written as
// the stakes choices list it ("1/2", and "2" for a big blind without a small
// blind), and the choices themselves, most played first.
#include <gtest/gtest.h>

#include "base/result.hpp"
#include "store/stakes_label.hpp"
#include "tests/support/local_device.hpp"

using namespace varnio;
using varnio::testing::LocalDevice;

namespace {

// Cash at 1/2 (three times, +100, −40, +30), 2/5 (+200), 0.5/1 (−10), a big
// blind of 2 without a small blind (+5), and a tournament (−50).
void fill(LocalDevice& d) {
  struct Row {
    const char* type;
    double buy_in, cash_out;
    Json blinds;
  };
  const Row rows[] = {
      {"Cash", 200, 300, {{"small_blind", 1}, {"big_blind", 2}}},
      {"Cash", 200, 160, {{"small_blind", 1}, {"big_blind", 2}, {"straddle", 4}}},
      {"Cash", 200, 230, {{"small_blind", 1}, {"big_blind", 2}}},
      {"Cash", 500, 700, {{"small_blind", 2}, {"big_blind", 5}}},
      {"Cash", 100, 90, {{"small_blind", 0.5}, {"big_blind", 1}}},
      {"Cash", 100, 105, {{"big_blind", 2}}},
      {"Tournament", 50, 0, Json::object()},
  };
  int day = 1;
  for (const Row& r : rows) {
    Json fields{{"type", r.type}, {"buy_in", r.buy_in}, {"cash_out", r.cash_out}, {"date", "2024-05-0" + std::to_string(day++)},
                {"hours", 2}};
    for (const auto& [name, value] : r.blinds.items()) fields[name] = value;
    ASSERT_EQ(d.call("add_session", Json::array({fields})), ok_result());
  }
}

}  // namespace

TEST(StakesFilter, LabelsReadBackAsWritten) {
  const std::pair<const char*, std::optional<StakesKey>> cases[] = {
      {"1/2", StakesKey{1, 2}}, {"0.5/1", StakesKey{0.5, 1}}, {" 2/5 ", StakesKey{2, 5}},
      {"2", StakesKey{std::nullopt, 2}}, {"", std::nullopt},  {"1/", std::nullopt},
      {"a/b", std::nullopt},    {"-1/2", std::nullopt},       {"1/2/4", std::nullopt},
  };
  for (const auto& [text, key] : cases) {
    auto read = read_stakes_label(text);
    ASSERT_EQ(read.has_value(), key.has_value()) << text;
    if (!read) continue;
    EXPECT_EQ(read->small_blind, key->small_blind) << text;
    EXPECT_EQ(read->big_blind, key->big_blind) << text;
    EXPECT_EQ(read_stakes_label(stakes_label(*read))->big_blind, read->big_blind) << text;
  }
  EXPECT_EQ(stakes_label({0.5, 1}), "0.5/1");
  EXPECT_EQ(stakes_label({std::nullopt, 2}), "2");
}

TEST(StakesFilter, TheChoicesAreTheLogsCashStakesMostPlayedFirst) {
  LocalDevice d;
  fill(d);
  // 1/2 three times; the others once each, by big blind, no small blind first.
  EXPECT_EQ(d.call("get_stakes"), (Json{"1/2", "0.5/1", "2", "2/5"}));
  ASSERT_EQ(d.call("delete_session", Json::array({4})), ok_result());  // the 2/5 session
  EXPECT_EQ(d.call("get_stakes"), (Json{"1/2", "0.5/1", "2"}));
}

TEST(StakesFilter, NarrowsEveryReadToThoseBlinds) {
  LocalDevice d;
  fill(d);
  auto dates = [&](const Json& filter) {
    Json out = Json::array();
    for (const Json& r : d.call("get_sessions", Json::array({filter}))) out.push_back(r["date"]);
    return out;
  };
  // The straddled 1/2 session is a 1/2 session; "2" is only the one without a small blind.
  EXPECT_EQ(dates({{"stakes", "1/2"}}), (Json{"2024-05-03", "2024-05-02", "2024-05-01"}));
  EXPECT_EQ(dates({{"stakes", "2"}}), (Json{"2024-05-06"}));
  EXPECT_EQ(dates({{"stakes", "0.5/1"}}), (Json{"2024-05-05"}));
  EXPECT_EQ(dates({{"stakes", "1/3"}}), Json::array());
  EXPECT_EQ(dates({{"stakes", "1/2"}, {"start_date", "2024-05-02"}}), (Json{"2024-05-03", "2024-05-02"}));

  // The figures, the list's stretches and the insights read the same filter:
  // 1/2 is +100 − 40 + 30 = +90 over 6 hours.
  const Json filter{{"stakes", "1/2"}};
  EXPECT_EQ(d.call("get_figures", Json::array({filter}))["total_profit"], 90.0);
  EXPECT_EQ(d.call("get_sessions_page", Json::array({filter, 0, 10, nullptr}))["total"], 3);
  Json insights = d.call("get_insights", Json::array({filter}));
  ASSERT_EQ(insights["by_stake"].size(), 1u);
  EXPECT_EQ(insights["by_stake"][0]["profit"], 90.0);

  for (const Json& wrong : {Json("1/x"), Json(2), Json("two")})
    EXPECT_THROW(d.call("get_sessions", Json::array({Json{{"stakes", wrong}}})), std::exception) << wrong;
}

TEST(SessionListing, SearchFindsTextInTheTagsToo) {
  LocalDevice d;
  ASSERT_EQ(d.call("add_session", Json::array({Json{{"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2}, {"date", "2024-01-01"},
                                                    {"tags", "deep run, Tilt"}}})), ok_result());
  ASSERT_EQ(d.call("add_session", Json::array({Json{{"type", "Cash"}, {"buy_in", 1}, {"cash_out", 2}, {"date", "2024-01-02"},
                                                    {"notes", "calm"}}})), ok_result());
  auto found = [&](const char* text) {
    return d.call("get_sessions_page", Json::array({nullptr, 0, 10, Json{{"search", text}}}))["total"];
  };
  EXPECT_EQ(found("tilt"), 1);
  EXPECT_EQ(found("deep"), 1);
  EXPECT_EQ(found("calm"), 1);
  EXPECT_EQ(found("table"), 0);
}
