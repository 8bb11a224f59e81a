#include "fake_filters.hpp"

#include <cmath>
#include <cstring>

#include "fake_time.hpp"

namespace varnio::fake {

namespace {

// Compares a stored value with filter text; <0, 0, >0.
int compare(const StoredRow& row, const Column& column, const std::string& text) {
  if (column.kind == ColumnKind::Time) {
    // A filter compares every row with the same text: read it once.
    static thread_local std::string last_text;
    static thread_local int64_t last_bound = 0;
    if (text.empty() || text != last_text) {
      last_bound = parse_time_or_refuse(Json(text));
      last_text = text;
    }
    int64_t bound = last_bound, mine = instant(row, column);
    return mine < bound ? -1 : mine > bound ? 1 : 0;
  }
  const Json& value = row.values[column.name];
  if (column.kind == ColumnKind::Double || column.kind == ColumnKind::BigInt) {
    double bound = coerce(SESSION_COLUMNS[5], Json(text)).get<double>();
    double mine = value.is_number() ? value.get<double>() : NAN;
    return mine < bound ? -1 : mine > bound ? 1 : 0;
  }
  std::string mine = value.is_string() ? value.get<std::string>() : value.dump();
  return mine.compare(text);
}

// A filter value as PostgREST reads it: in double quotes (with backslash
// escapes) or as it stands.
std::string unquoted(const std::string& value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
  std::string out;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    out += value[i];
  }
  return out;
}

// The items of "(a,b,...)" at the top level: commas inside quotes or inner
// parentheses do not split.
std::vector<std::string> list_items(const std::string& text, const std::string& whole) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')')
    throw Refusal{400, "PGRST100", "\"failed to parse logic tree (" + whole + ")\""};
  std::vector<std::string> items;
  std::string item;
  int depth = 0;
  bool quoted = false;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      item += c;
      if (c == '\\' && i + 2 < text.size()) item += text[++i];
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  if (quoted || depth != 0) throw Refusal{400, "PGRST100", "\"failed to parse logic tree (" + whole + ")\""};
  items.push_back(item);
  return items;
}

}  // namespace

bool passes(const StoredRow& row, const Column& column, const std::string& filter) {
  auto dot = filter.find('.');
  if (dot == std::string::npos) throw Refusal{400, "PGRST100", "\"failed to parse filter (" + filter + ")\""};
  std::string op = filter.substr(0, dot), operand = filter.substr(dot + 1);
  if (row.values[column.name].is_null() && column.kind != ColumnKind::Time) return false;  // SQL: NULL never matches
  if (op == "in") {
    for (const std::string& item : list_items(operand, filter))
      if (compare(row, column, unquoted(item)) == 0) return true;
    return false;
  }
  int c = compare(row, column, unquoted(operand));
  if (op == "eq") return c == 0;
  if (op == "neq") return c != 0;
  if (op == "gt") return c > 0;
  if (op == "gte") return c >= 0;
  if (op == "lt") return c < 0;
  if (op == "lte") return c <= 0;
  throw Refusal{400, "PGRST100", "\"failed to parse filter (" + filter + ")\""};
}


FilterTree read_tree(const TableView& s, bool any, const std::string& list) {
  FilterTree tree;
  tree.any = any;
  for (const std::string& item : list_items(list, list)) {
    if (item.rfind("and(", 0) == 0 || item.rfind("or(", 0) == 0) {
      bool inner_any = item[0] == 'o';
      tree.items.push_back(read_tree(s, inner_any, item.substr(inner_any ? 2 : 3)));
      continue;
    }
    auto dot = item.find('.');
    if (dot == std::string::npos) throw Refusal{400, "PGRST100", "\"failed to parse logic tree (" + list + ")\""};
    FilterTree leaf;
    leaf.column = &column_or_refuse(s, item.substr(0, dot));
    leaf.filter = item.substr(dot + 1);
    tree.items.push_back(std::move(leaf));
  }
  return tree;
}

bool passes_tree(const StoredRow& row, const FilterTree& tree) {
  if (tree.column) return passes(row, *tree.column, tree.filter);
  for (const FilterTree& item : tree.items)
    if (passes_tree(row, item) == tree.any) return tree.any;
  return !tree.any;
}

std::optional<int64_t> received_floor(const std::vector<std::pair<const Column*, std::string>>& filters) {
  std::optional<int64_t> floor;
  for (const auto& [column, filter] : filters) {
    if (std::strcmp(column->name, "received_at") != 0) continue;
    std::string_view text = filter;
    size_t dot = text.find('.');
    if (dot == std::string_view::npos || (text.substr(0, dot) != "gt" && text.substr(0, dot) != "gte")) continue;
    std::optional<int64_t> bound = parse_instant_us(std::string(text.substr(dot + 1)));
    if (bound && (!floor || *bound > *floor)) floor = bound;
  }
  return floor;
}

}  // namespace varnio::fake
