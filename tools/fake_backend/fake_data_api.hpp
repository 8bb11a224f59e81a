#pragma once
// Pieces of the fake's data API shared by its files (fake_data.cpp,
// fake_filters.cpp): a table as a request sees it, a refused request, and
// how a value is read into a column.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fake_state.hpp"

namespace varnio::fake {

// One table of the data API as a request sees it: its columns, its rows, its
// checks and its guard's tie order.
struct TableView {
  std::string name;
  std::vector<const Column*> columns;  // as the API shows the table
  std::vector<const Column*> stored;   // every column a stored row holds (the sessions' details too)
  std::map<std::string, StoredRow>* rows;
  std::function<std::optional<std::string>(const StoredRow&)> violated;
  std::function<int(const StoredRow&, const StoredRow&)> tie;

  const Column* find(const std::string& column) const {
    for (const Column* c : columns)
      if (column == c->name) return c;
    return nullptr;
  }
};

// A request the fake refuses, with the answer to give.
struct Refusal {
  int status;
  std::string code;
  std::string message;
  Json details = nullptr;
};

// A JSON value made to fit a column, as PostgreSQL would take it from JSON;
// throws the Refusal PostgreSQL's error becomes.
Json coerce(const Column& column, const Json& value);
// A time stamp's instant, or the Refusal of a text that does not read as one.
int64_t parse_time_or_refuse(const Json& value);
// The instant held in one of the two time stamp columns.
int64_t instant(const StoredRow& row, const Column& column);
// The table's column of that name, or the Refusal of an unknown column.
const Column& column_or_refuse(const TableView& s, const std::string& name);

}  // namespace varnio::fake
