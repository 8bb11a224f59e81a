// The reading rule of each record field: a refusal names its field and a
// stable code beside the player's words, U+0000 is refused in every text
// with one message, and a type is a word, never a number.
#include <gtest/gtest.h>

#include <string>

#include "store/field_rules.hpp"
#include "tests/support/local_device.hpp"

namespace varnio {
namespace {

using testing::LocalDevice;

// Builds the fields of a cash session and lays `extra` over them, so a test states just the fields
// it is about. The base values raise no refusal of their own: the answers expected below all
// concern what `extra` brought in.
Json cash_with(const Json& extra) {
  Json fields{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 150}, {"date", "2024-05-01"}};
  // Assigning by key replaces a base value or adds a new field: {"type", ""} leaves one empty
  // type, while {"hours", -1} joins the four base fields.
  for (const auto& [key, value] : extra.items()) fields[key] = value;
  return fields;
}

TEST(FieldRules, ARefusalNamesItsFieldAndCodeAfterTheWords) {
  struct Case {
    Json extra;
    const char* error;
    const char* field;
    const char* code;
  };
  // The length rows sit one past their limits, 101 against 100 and 10001 against 10,000. 2023 is
  // not a leap year, so its 29 February has the right form but is no real day. The blinds row
  // breaks a rule between two fields, 3 over 2, and the refusal names just the small blind.
  const Case cases[] = {
      {{{"type", ""}}, "Type required.", "type", "required"},
      {{{"buy_in", "abc"}}, "Buy-in must be a number.", "buy_in", "not_a_number"},
      {{{"date", "2023-02-29"}}, "Date must be a real calendar date written as YYYY-MM-DD.", "date", "bad_date"},
      {{{"field_size", "12.9"}}, "Field size must be a whole number.", "field_size", "not_whole"},
      {{{"location", std::string(101, 'x')}}, "Location must be at most 100 characters.", "location", "too_long"},
      {{{"notes", std::string(10001, 'n')}}, "Notes must be at most 10,000 characters.", "notes", "too_long"},
      {{{"hours", -1}}, "Hours must not be negative.", "hours", "below_min"},
      {{{"entries", 0}}, "Entries must be 1 or more.", "entries", "below_min"},
      {{{"start_time", "25:00"}}, "Start time must be a time of day written as HH:MM, from 00:00 to 23:59.",
       "start_time", "bad_time"},
      {{{"game", 5}}, "Game must be text.", "game", "not_text"},
      {{{"big_blind", 2}, {"small_blind", 3}}, "Small blind must not be more than the big blind.", "small_blind",
       "conflict"},
      {{{"tags", "a\tb"}}, "A tag must not hold line breaks, tabs or other control characters.", "tags",
       "control_character"},
      {{{"wallet", "no-such-uuid"}}, "No such wallet.", "wallet", "wallet_not_open"},
  };
  LocalDevice device;
  for (const Case& c : cases) {
    // Compared as a whole object, so an additional or missing key in the answer fails the case as
    // surely as wrong words do.
    Json expected{{"ok", false}, {"error", c.error}, {"field", c.field}, {"code", c.code}};
    EXPECT_EQ(device.call("add_session", Json::array({cash_with(c.extra)})), expected) << c.extra.dump();
  }
  // A failure that is about no field answers as before.
  EXPECT_EQ(device.call("add_session", Json::array({"not an object"})),
            (Json{{"ok", false}, {"error", "Expected a session object."}}));
}

TEST(FieldRules, NoTextOfASessionHoldsTheZeroCharacter) {
  // The length must be given: built from the literal alone, the string would end at the zero and
  // hold just "a".
  const std::string with_zero("a\0b", 3);
  LocalDevice device;
  Json wallet = device.call("add_wallet", Json::array({Json{{"name", "Cage"}, {"kind", "cash"}}}));
  // Walks the field table itself, so a text field added there is tested here without an edit.
  for (const RecordField& field : RECORD_FIELDS) {
    if (json_form(field) != JsonForm::Text) continue;
    Json fields = cash_with({{field.name, with_zero}});
    Json result = device.call("add_session", Json::array({fields}));
    ASSERT_FALSE(result["ok"].get<bool>()) << field.name;
    // Tags refuse every control character with their own words; the others say this.
    if (std::string(field.name) != "tags" && std::string(field.name) != "date" &&
        std::string(field.name) != "start_time")
      EXPECT_EQ(result["error"], std::string(field.label) + " must not hold a NUL character (U+0000).") << field.name;
    // Checked for tags, date and start_time too: their words may differ, but the refusal must
    // still name the field.
    EXPECT_EQ(result["field"], field.name);
  }
  // The live timer's fields go through the same rule when it is saved.
  ASSERT_TRUE(device.call("start_live_session", Json::array({Json{{"type", "Cash"}}}))["ok"].get<bool>());
  Json saved = device.call("save_live_session", Json::array({cash_with({{"notes", with_zero}})}));
  EXPECT_EQ(saved["error"], "Notes must not hold a NUL character (U+0000).");
  // An empty list shows that neither the refused adds nor the refused save of the live session
  // stored a row.
  EXPECT_EQ(device.call("get_sessions", Json::array({nullptr})), Json::array()) << wallet.dump();
}

TEST(FieldRules, ATypeIsAWordNotANumber) {
  LocalDevice device;
  // Zero is among the numbers because it must be refused as not text, unlike the empty string,
  // which counts as a missing type.
  for (const Json& type : {Json(1.5), Json(3), Json(0)}) {
    Json result = device.call("add_session", Json::array({cash_with({{"type", type}})}));
    EXPECT_EQ(result, (Json{{"ok", false}, {"error", "Type must be text."}, {"field", "type"}, {"code", "not_text"}}))
        << type.dump();
  }
  EXPECT_EQ(device.call("get_sessions", Json::array({nullptr})), Json::array());
}

TEST(FieldRules, CountsAreWrittenAsPlayersReadThem) {
  // The values cover no separator, the first one at 1,000, and two in 1,234,567; 10,000 is also
  // the form the notes refusal shows.
  EXPECT_EQ(count_text(0), "0");
  EXPECT_EQ(count_text(40), "40");
  EXPECT_EQ(count_text(1000), "1,000");
  EXPECT_EQ(count_text(10000), "10,000");
  EXPECT_EQ(count_text(1234567), "1,234,567");
}

}  // namespace
}  // namespace varnio
