#pragma once
// The session record's layout as today's files, servers and pages have it,
// written out here once and by hand, not made from RECORD_FIELDS: the tests
// that compare the program's lists, tables and files with these catch an
// accidental change of an order, a type or a name. A new field gets its line
// in SESSION_TABLE and in EXPORT_ORDER (last in both) and its two values in
// distinct_values(); the tests build what they compare from these. The
// browser tests read SESSION_TABLE and EXPORT_ORDER from this file
// (tests/browser/support/record_layout.js): keep a column's row on one line in
// the form {"name", "definition", true|false}.
#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.hpp"

namespace varnio::testing {

// One column of `sessions`, as the CREATE TABLE of a new file defines it.
struct PinnedColumn {
  const char* name;
  const char* definition;  // type and constraints
  bool field;              // a field of the record, in the sync column list; the others are the log's own
};

// The columns of `sessions` in table order, which is also the order of a
// record object's members.
inline constexpr PinnedColumn SESSION_TABLE[] = {
    {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", false},
    {"type", "TEXT NOT NULL", true},
    {"buy_in", "REAL NOT NULL", true},
    {"cash_out", "REAL NOT NULL", true},
    {"location", "TEXT", true},
    {"date", "TEXT NOT NULL", true},
    {"hours", "REAL", true},
    {"big_blind", "REAL", true},
    {"field_size", "INTEGER", true},
    {"uuid", "TEXT", false},
    {"updated_at", "TEXT", false},
    {"deleted", "INTEGER NOT NULL DEFAULT 0", false},
    {"synced_at", "TEXT", false},
    {"game", "TEXT", true},
    {"start_time", "TEXT", true},
    {"expenses", "REAL", true},
    {"notes", "TEXT", true},
    {"small_blind", "REAL", true},
    {"straddle", "REAL", true},
    {"finish_position", "INTEGER", true},
    {"entries", "INTEGER", true},
    {"addons", "INTEGER", true},
    {"bounties", "REAL", true},
    {"tags", "TEXT", true},
    {"wallet", "TEXT", true},
    {"currency", "TEXT", true},
    {"logged_at", "TEXT", true},
    {"logged_how", "TEXT", true},
    {"pieces", "TEXT", true},
};

// The columns of the CSV export, in the order of its header.
inline constexpr const char* EXPORT_ORDER[] = {
    "date", "type", "buy_in", "cash_out", "location", "hours", "big_blind", "field_size",
    "game", "start_time", "expenses", "notes",
    "small_blind", "straddle", "finish_position", "entries", "addons", "bounties", "tags",
    "wallet", "currency", "pieces",
};

// Two values for every field that no other field holds, so that a value
// bound to the wrong column shows: {field, first record's, second record's}.
// A wallet's value stands in for the uuid of a wallet the test makes.
inline const std::vector<std::pair<const char*, std::pair<Json, Json>>>& distinct_values() {
  static const std::vector<std::pair<const char*, std::pair<Json, Json>>> values = {
      {"type", {"Cash", "Tournament"}},
      {"buy_in", {101.5, 55.0}},
      {"cash_out", {202.25, 410.0}},
      {"location", {"Club", "Home"}},
      {"date", {"2024-05-01", "2024-06-02"}},
      {"hours", {3.75, 6.25}},
      {"big_blind", {0.5, 2.0}},
      {"field_size", {7, 180}},
      {"game", {"PLO", "NLH"}},
      {"start_time", {"19:30", "08:05"}},
      {"expenses", {12.5, 4.0}},
      {"notes", {"a note", "second"}},
      {"small_blind", {0.25, 1.0}},
      {"straddle", {1.0, 4.0}},
      {"finish_position", {3, 17}},
      {"entries", {2, 3}},
      {"addons", {1, 4}},
      {"bounties", {40.0, 60.5}},
      {"tags", {"deep run, tilt", "good table"}},
      {"wallet", {nullptr, nullptr}},
      {"currency", {"USD", "JPY"}},
      {"logged_at", {"2024-05-01T21:40:00.000Z", "2024-06-03T07:15:30.250Z"}},
      {"logged_how", {"timer", "imported"}},
      {"pieces", {"0b1e7d2c-4f3a-4c51-9d20-6a8e5b7f1c01:40:1.2", "0b1e7d2c-4f3a-4c51-9d20-6a8e5b7f1c01:10;9f00-deal:25:1.05"}},
  };
  return values;
}

// A record object of the first (or else the second) of the distinct values.
inline Json distinct_record(bool first) {
  Json record = Json::object();
  for (const auto& [name, pair] : distinct_values()) record[name] = first ? pair.first : pair.second;
  return record;
}

// The names of the columns of `sessions` in table order.
inline std::vector<std::string> pinned_session_columns() {
  std::vector<std::string> names;
  for (const PinnedColumn& column : SESSION_TABLE) names.emplace_back(column.name);
  return names;
}

// The fields in the order they travel to and from the server.
inline std::vector<std::string> pinned_sync_columns() {
  std::vector<std::string> names;
  for (const PinnedColumn& column : SESSION_TABLE)
    if (column.field) names.emplace_back(column.name);
  return names;
}

inline std::string comma_joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

// The text of the CREATE TABLE a new file holds.
inline std::string session_table_sql() {
  std::string text;
  for (const PinnedColumn& column : SESSION_TABLE)
    text += (text.empty() ? "" : ", ") + std::string(column.name) + " " + column.definition;
  return "CREATE TABLE sessions (" + text + ")";
}

// A row of `sessions` in table order: the values `values` names, null in the
// other columns. A name that is no column is the test's mistake.
inline Json session_row(const Json& values) {
  Json row = Json::array();
  for (const PinnedColumn& column : SESSION_TABLE) row.push_back(values.value(column.name, Json()));
  for (const auto& [name, value] : values.items()) {
    bool known = false;
    for (const PinnedColumn& column : SESSION_TABLE) known = known || name == column.name;
    if (!known) throw std::invalid_argument("no column " + name + " in sessions");
  }
  return row;
}

// The cells of an export line from the column `from` to the last, joined by
// commas: each the text `cells` gives it (as the file writes it, quotes and
// all), empty where it gives none. A name that is no column, or one before
// `from`, is the test's mistake.
inline std::string export_cells(const std::map<std::string, std::string>& cells,
                                std::string_view from = EXPORT_ORDER[0]) {
  std::string line;
  size_t used = 0;
  bool started = false;
  for (const char* column : EXPORT_ORDER) {
    started = started || column == from;
    if (!started) continue;
    auto cell = cells.find(column);
    if (cell != cells.end()) ++used;
    line += (column == from ? "" : ",") + (cell == cells.end() ? std::string() : cell->second);
  }
  if (!started || used != cells.size()) throw std::invalid_argument("a cell outside the export's columns");
  return line;
}

// The export's header from the column `from` to the last: each column under
// its name.
inline std::string export_header(std::string_view from = EXPORT_ORDER[0]) {
  std::map<std::string, std::string> names;
  bool started = false;
  for (const char* column : EXPORT_ORDER) {
    started = started || column == from;
    if (started) names[column] = column;
  }
  return export_cells(names, from);
}

}  // namespace varnio::testing
