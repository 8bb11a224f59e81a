// The session list ordered by any column and searched, through the paged
// read's last argument: stretches that join up to the whole order, worked out
// here from get_sessions, and a search that takes its text literally.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/values.hpp"
#include "store/records.hpp"
#include "tests/support/local_device.hpp"

using namespace varnio;
using varnio::testing::LocalDevice;

namespace {

// Ties in every column, missing values, texts that differ only in case, and
// texts holding LIKE's own signs.
void fill(LocalDevice& d) {
  const char* locations[] = {"Aria", "aria", "Bellagio", "", "Wynn 100%", "Commerce_Club"};
  const char* games[] = {"NLH", "PLO", "", "nlh"};
  const char* notes[] = {"", "tilted at the end", "ARIA reg was there", "", "fun 50% table"};
  for (int i = 0; i < 30; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "2024-%02d-%02d", 1 + i % 4, 1 + i % 3);
    bool cash = i % 3 != 0;
    Json fields{{"type", cash ? "Cash" : "Tournament"}, {"buy_in", 10 + i % 4}, {"cash_out", (i * 7) % 25},
                {"date", date}, {"location", locations[i % 6]}};
    if (i % 4 != 1) fields["hours"] = 1 + i % 3;
    if (cash && i % 2) fields["big_blind"] = 2 + i % 3;
    if (!cash && i % 2) fields["field_size"] = 50 + i % 4;
    if (*games[i % 4]) fields["game"] = games[i % 4];
    if (*notes[i % 5]) fields["notes"] = notes[i % 5];
    ASSERT_EQ(d.call("add_session", Json::array({fields})), ok_result());
  }
  ASSERT_EQ(d.call("delete_session", Json::array({5})), ok_result());
}

// Every stretch of `step` records of the listing, joined. Stretches past the
// middle are read from the far end in the order turned round.
Json joined_pages(LocalDevice& d, const Json& filter, const Json& listing, int step = 4) {
  Json joined = Json::array();
  for (int offset = 0;; offset += step) {
    Json page = d.call("get_sessions_page", Json::array({filter, offset, step, listing}));
    for (const Json& r : page["records"]) joined.push_back(r);
    if (page["records"].empty()) {
      EXPECT_EQ(page["total"], joined.size()) << listing;
      return joined;
    }
  }
}

Json value_of(const Json& r, const std::string& column) {
  if (column == "profit") return r["cash_out"].get<double>() - r["buy_in"].get<double>();
  return r[column];
}
bool missing(const Json& v) { return v.is_null() || v == ""; }
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}
// a before b in the column's order: missing last, texts without regard to case.
bool before(const Json& a, const Json& b, bool descending) {
  if (missing(a) || missing(b)) return !missing(a) && missing(b);
  if (a.is_string()) {
    std::string x = lower(a.get<std::string>()), y = lower(b.get<std::string>());
    return descending ? y < x : x < y;
  }
  return descending ? b.get<double>() < a.get<double>() : a.get<double>() < b.get<double>();
}

}  // namespace

TEST(SessionListing, EveryColumnInBothDirectionsJoinsUpToTheWholeOrder) {
  LocalDevice d;
  fill(d);
  const Json filters[] = {nullptr, Json{{"type", "Cash"}}};
  for (const char* column : {"date", "type", "location", "game", "buy_in", "cash_out", "profit", "hours", "big_blind",
                             "field_size"}) {
    for (bool descending : {false, true}) {
      for (const Json& filter : filters) {
        // The list's own order, stably sorted by the column: equal values keep it.
        Json expected = d.call("get_sessions", Json::array({filter}));
        std::stable_sort(expected.begin(), expected.end(), [&](const Json& a, const Json& b) {
          return before(value_of(a, column), value_of(b, column), descending);
        });
        Json listing{{"sort", column}, {"descending", descending}};
        for (int step : {4, 7, 100})
          EXPECT_EQ(joined_pages(d, filter, listing, step), expected) << listing << " " << filter << " by " << step;
      }
    }
  }
}

TEST(SessionListing, WithoutASortItIsTheListsOwnOrder) {
  LocalDevice d;
  fill(d);
  Json all = d.call("get_sessions", Json::array({nullptr}));
  for (const Json& listing : {Json(nullptr), Json::object(), Json{{"search", "  "}}, Json{{"descending", true}}})
    EXPECT_EQ(joined_pages(d, nullptr, listing), all) << listing;
}

TEST(SessionListing, SearchFindsTextInLocationGameOrNotesWhateverTheCase) {
  LocalDevice d;
  fill(d);
  Json all = d.call("get_sessions", Json::array({nullptr}));
  struct Case {
    const char* search;
    const char* what;
  };
  const Case cases[] = {
      {"aria", "Aria, aria and the note naming ARIA"},
      {"NLh", "both spellings of the game"},
      {"%", "a percent sign is a percent sign, not 'anything'"},
      {"_", "an underscore is an underscore, not 'one character'"},
      {" tilted ", "the search is trimmed"},
      {"no such text", "nothing"},
  };
  for (const Case& c : cases) {
    std::string needle = lower(std::string(trim(c.search)));
    Json expected = Json::array();
    for (const Json& r : all) {
      std::string hay;
      for (const char* member : {"location", "game", "notes"})
        if (r[member].is_string()) hay += lower(r[member].get<std::string>()) + "\n";
      if (hay.find(needle) != std::string::npos) expected.push_back(r);
    }
    Json listing{{"search", c.search}, {"sort", "profit"}, {"descending", true}};
    std::stable_sort(expected.begin(), expected.end(), [](const Json& a, const Json& b) {
      return before(value_of(a, "profit"), value_of(b, "profit"), true);
    });
    EXPECT_EQ(joined_pages(d, nullptr, listing), expected) << c.what;
  }
  // The search narrows the filter, never widens it.
  Json cash_aria = joined_pages(d, Json{{"type", "Cash"}}, Json{{"search", "aria"}});
  for (const Json& r : cash_aria) EXPECT_EQ(r["type"], "Cash");
  EXPECT_FALSE(cash_aria.empty());
}

TEST(SessionListing, RefusesWhatItCannotOrderBy) {
  LocalDevice d;
  fill(d);
  const Json bad[] = {Json("profit"), Json{{"sort", "notes"}}, Json{{"sort", "id; DROP TABLE sessions"}},
                      Json{{"sort", 3}}, Json{{"descending", "yes"}}, Json{{"search", 5}}};
  for (const Json& listing : bad)
    EXPECT_THROW(d.call("get_sessions_page", Json::array({nullptr, 0, 10, listing})), std::exception) << listing;
  EXPECT_EQ(d.call("get_sessions_page", Json::array({nullptr, 0, 1}))["total"], 29);
}

// A list that knows its total reads the further stretches without it: the
// same records in every order, both halves of a sorted list (the far half is
// read from the other end, which needs the count inside), and no "total".
TEST(SessionListing, StretchesWithoutTheTotalAreTheSameStretches) {
  LocalDevice d;
  fill(d);
  const Json listings[] = {nullptr, Json{{"sort", "profit"}, {"descending", true}}, Json{{"sort", "location"}},
                           Json{{"search", "aria"}, {"sort", "hours"}}};
  const Json filters[] = {nullptr, Json{{"type", "Cash"}}};
  for (const Json& filter : filters) {
    for (const Json& listing : listings) {
      Json uncounted = listing.is_null() ? Json::object() : listing;
      uncounted["total"] = false;
      for (int offset : {0, 3, 13, 20, 27, 40}) {
        Json counted = d.call("get_sessions_page", Json::array({filter, offset, 4, listing}));
        Json page = d.call("get_sessions_page", Json::array({filter, offset, 4, uncounted}));
        EXPECT_FALSE(page.contains("total")) << uncounted;
        EXPECT_EQ(page["records"], counted["records"]) << uncounted << " " << filter << " at " << offset;
      }
    }
  }
  Json asked = d.call("get_sessions_page", Json::array({nullptr, 0, 1, Json{{"total", true}}}));
  EXPECT_EQ(asked["total"], 29);
  EXPECT_THROW(d.call("get_sessions_page", Json::array({nullptr, 0, 1, Json{{"total", "no"}}})), std::exception);
}
