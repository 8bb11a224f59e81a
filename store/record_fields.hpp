#pragma once
// The fields of a session record, in one table. Every list of them is made
// from it: the columns of `sessions` and its upgrade (store/schema), the
// statements that read and write records, the columns that travel to and
// from the server, the header of the CSV export and the header names the
// import of own CSV files reads. A field's reading rule stays with the code
// that reads it (store/records.cpp, store/session_details.cpp).
#include <array>
#include <cstddef>
#include <string_view>

namespace varnio {

// The SQL type of a field's column.
enum class StoredAs { Text, Real, Integer };

// Where a field's column stands in the table, by when it joined it. The first
// version's columns were never appended; the ones of the next versions are in
// the table a new file gets and are appended to older files; the sync columns
// (uuid, updated_at, deleted, synced_at, see schema.hpp) come next, and the
// fields that came after them follow. A new field joins AfterSync, last.
enum class Joined { FirstVersion, BeforeSync, AfterSync };

struct RecordField {
  const char* name;         // column, member of a record object, cell of the export header
  StoredAs stored_as;
  bool required;            // NOT NULL; a record without it is refused
  Joined joined;
  size_t export_position;   // its column in the CSV export, from 0
  // The header names (as name_key() leaves them) that the import of own CSV
  // files reads into this field; nullptr ends the list.
  std::array<const char*, 2> header_keys;
  bool synced;              // travels to and from the server
};

// In table order, which is also the order of the server's columns.
inline constexpr std::array<RecordField, 20> RECORD_FIELDS = {{
    {"type", StoredAs::Text, true, Joined::FirstVersion, 1, {"type", nullptr}, true},
    {"buy_in", StoredAs::Real, true, Joined::FirstVersion, 2, {"buyin", nullptr}, true},
    {"cash_out", StoredAs::Real, true, Joined::FirstVersion, 3, {"cashout", nullptr}, true},
    {"location", StoredAs::Text, false, Joined::FirstVersion, 4, {"location", nullptr}, true},
    {"date", StoredAs::Text, true, Joined::FirstVersion, 0, {"date", nullptr}, true},
    {"hours", StoredAs::Real, false, Joined::BeforeSync, 5, {"hours", nullptr}, true},
    {"big_blind", StoredAs::Real, false, Joined::BeforeSync, 6, {"bigblind", nullptr}, true},
    {"field_size", StoredAs::Integer, false, Joined::BeforeSync, 7, {"fieldsize", "field"}, true},
    {"game", StoredAs::Text, false, Joined::AfterSync, 8, {"game", nullptr}, true},
    {"start_time", StoredAs::Text, false, Joined::AfterSync, 9, {"starttime", nullptr}, true},
    {"expenses", StoredAs::Real, false, Joined::AfterSync, 10, {"expenses", nullptr}, true},
    {"notes", StoredAs::Text, false, Joined::AfterSync, 11, {"notes", nullptr}, true},
    {"small_blind", StoredAs::Real, false, Joined::AfterSync, 12, {"smallblind", nullptr}, true},
    {"straddle", StoredAs::Real, false, Joined::AfterSync, 13, {"straddle", nullptr}, true},
    {"finish_position", StoredAs::Integer, false, Joined::AfterSync, 14, {"finishposition", "finish"}, true},
    {"entries", StoredAs::Integer, false, Joined::AfterSync, 15, {"entries", nullptr}, true},
    {"addons", StoredAs::Integer, false, Joined::AfterSync, 16, {"addons", nullptr}, true},
    {"bounties", StoredAs::Real, false, Joined::AfterSync, 17, {"bounties", nullptr}, true},
    {"tags", StoredAs::Text, false, Joined::AfterSync, 18, {"tags", nullptr}, true},
    {"wallet", StoredAs::Text, false, Joined::AfterSync, 19, {"wallet", nullptr}, true},
}};

// Positions in RECORD_FIELDS, for code that handles one field by name.
enum RecordFieldIndex : size_t {
  FIELD_TYPE,
  FIELD_BUY_IN,
  FIELD_CASH_OUT,
  FIELD_LOCATION,
  FIELD_DATE,
  FIELD_HOURS,
  FIELD_BIG_BLIND,
  FIELD_FIELD_SIZE,
  FIELD_GAME,
  FIELD_START_TIME,
  FIELD_EXPENSES,
  FIELD_NOTES,
  FIELD_SMALL_BLIND,
  FIELD_STRADDLE,
  FIELD_FINISH_POSITION,
  FIELD_ENTRIES,
  FIELD_ADDONS,
  FIELD_BOUNTIES,
  FIELD_TAGS,
  FIELD_WALLET,
  RECORD_FIELD_COUNT,
};

constexpr const char* sql_type(StoredAs stored_as) {
  return stored_as == StoredAs::Text ? "TEXT" : stored_as == StoredAs::Real ? "REAL" : "INTEGER";
}

namespace record_fields_check {
constexpr bool named(size_t field, std::string_view name) { return RECORD_FIELDS[field].name == name; }
static_assert(RECORD_FIELD_COUNT == RECORD_FIELDS.size());
static_assert(named(FIELD_TYPE, "type") && named(FIELD_BUY_IN, "buy_in") && named(FIELD_CASH_OUT, "cash_out") &&
              named(FIELD_LOCATION, "location") && named(FIELD_DATE, "date") && named(FIELD_HOURS, "hours") &&
              named(FIELD_BIG_BLIND, "big_blind") && named(FIELD_FIELD_SIZE, "field_size") &&
              named(FIELD_GAME, "game") && named(FIELD_START_TIME, "start_time") &&
              named(FIELD_EXPENSES, "expenses") && named(FIELD_NOTES, "notes") &&
              named(FIELD_SMALL_BLIND, "small_blind") && named(FIELD_STRADDLE, "straddle") &&
              named(FIELD_FINISH_POSITION, "finish_position") && named(FIELD_ENTRIES, "entries") &&
              named(FIELD_ADDONS, "addons") && named(FIELD_BOUNTIES, "bounties") && named(FIELD_TAGS, "tags") &&
                  named(FIELD_WALLET, "wallet"),
              "the FIELD_ names follow the table");

// The columns keep their place in the table only while the fields go from
// the first version to the latest, in the order they joined.
constexpr bool joined_in_order() {
  for (size_t i = 1; i < RECORD_FIELDS.size(); ++i)
    if (RECORD_FIELDS[i].joined < RECORD_FIELDS[i - 1].joined) return false;
  return true;
}
static_assert(joined_in_order(), "a field joins the table after the fields before it");

// Every export column is taken by one field.
constexpr bool export_positions_distinct() {
  std::array<bool, RECORD_FIELDS.size()> taken{};
  for (const RecordField& field : RECORD_FIELDS) {
    if (field.export_position >= taken.size() || taken[field.export_position]) return false;
    taken[field.export_position] = true;
  }
  return true;
}
static_assert(export_positions_distinct(), "each field has its own export column");
}  // namespace record_fields_check

// The names of the fields that travel to the server, in table order.
constexpr size_t synced_field_count() {
  size_t count = 0;
  for (const RecordField& field : RECORD_FIELDS) count += field.synced ? 1 : 0;
  return count;
}
constexpr std::array<const char*, synced_field_count()> synced_field_names() {
  std::array<const char*, synced_field_count()> names{};
  size_t at = 0;
  for (const RecordField& field : RECORD_FIELDS)
    if (field.synced) names[at++] = field.name;
  return names;
}

// The fields (positions in RECORD_FIELDS) in export order, and their names.
constexpr std::array<size_t, RECORD_FIELDS.size()> export_field_order() {
  std::array<size_t, RECORD_FIELDS.size()> order{};
  for (size_t field = 0; field < RECORD_FIELDS.size(); ++field) order[RECORD_FIELDS[field].export_position] = field;
  return order;
}
constexpr std::array<const char*, RECORD_FIELDS.size()> export_field_names() {
  std::array<const char*, RECORD_FIELDS.size()> names{};
  for (size_t at = 0; at < names.size(); ++at) names[at] = RECORD_FIELDS[export_field_order()[at]].name;
  return names;
}

// Names joined with commas into one text that ends with a zero, made at
// compile time so that the lists can stay plain C strings:
//   constexpr auto text = joined_names<joined_size(NAMES)>(NAMES);
template <size_t N>
constexpr size_t joined_size(const std::array<const char*, N>& names) {
  size_t size = 0;
  for (const char* name : names) size += std::string_view(name).size() + 1;  // a comma or the final zero
  return size;
}
template <size_t Size, size_t N>
constexpr std::array<char, Size> joined_names(const std::array<const char*, N>& names) {
  std::array<char, Size> text{};
  size_t at = 0;
  for (const char* name : names) {
    if (at) text[at++] = ',';
    for (char c : std::string_view(name)) text[at++] = c;
  }
  text[at] = '\0';
  return text;
}

}  // namespace varnio
