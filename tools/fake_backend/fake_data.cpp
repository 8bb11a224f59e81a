// The fake backend's data API: the `sessions` table of the schema "varnio"
// and the ledger's `wallets` and `ledger_entries` (fake_ledger_tables.cpp)
// as PostgREST serves it, with row security (each account sees and writes
// only its own rows), and the two deletion functions. Error bodies have the
// PostgREST shape ("code", "details", "hint", "message"). The row filters of
// a read are in fake_filters.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <functional>
#include <sstream>

#include "fake_data_api.hpp"
#include "fake_filters.hpp"
#include "fake_state.hpp"
#include "fake_time.hpp"

namespace varnio::fake {

// In table order: the first migration's columns, received_at of the second,
// then the record details of the third, the stakes, tournament details and
// tags of the fifth, the session's wallet of the seventh and when and how
// it was logged of the tenth. This is the
// server's table as
// supabase/migrations/ creates it, written out here rather than made from the
// program's RECORD_FIELDS: the fake stands in for the real server, so a field
// added to the program but not to the server must fail against the fake as
// it would against the server, not be accepted because both read one list.
const std::vector<Column> SESSION_COLUMNS = {
    {"uuid", ColumnKind::Text},          {"user_id", ColumnKind::Uuid},     {"updated_at", ColumnKind::Time},
    {"deleted", ColumnKind::Bool},       {"type", ColumnKind::Text},        {"buy_in", ColumnKind::Double},
    {"cash_out", ColumnKind::Double},    {"location", ColumnKind::Text},    {"date", ColumnKind::Text},
    {"hours", ColumnKind::Double},       {"big_blind", ColumnKind::Double}, {"field_size", ColumnKind::BigInt},
    {"received_at", ColumnKind::Time},   {"game", ColumnKind::Text},        {"start_time", ColumnKind::Text},
    {"expenses", ColumnKind::Double},    {"notes", ColumnKind::Text},
    {"small_blind", ColumnKind::Double}, {"straddle", ColumnKind::Double}, {"finish_position", ColumnKind::BigInt},
    {"entries", ColumnKind::BigInt},     {"addons", ColumnKind::BigInt},    {"bounties", ColumnKind::Double},
    {"tags", ColumnKind::Text},          {"wallet", ColumnKind::Text},      {"currency", ColumnKind::Text},
    {"logged_at", ColumnKind::Text},     {"logged_how", ColumnKind::Text},      {"pieces", ColumnKind::Text},
};
constexpr size_t FIRST_DETAIL_COLUMN = 13;

std::vector<const Column*> table_columns(const FakeBackend::State& state) {
  std::vector<const Column*> columns;
  size_t count = state.without_details ? FIRST_DETAIL_COLUMN : std::size(SESSION_COLUMNS);
  for (size_t i = 0; i < count; ++i) columns.push_back(&SESSION_COLUMNS[i]);
  return columns;
}

std::vector<ServerTable> server_tables() {
  auto names = [](const std::vector<const char*>& fields) { return std::vector<std::string>(fields.begin(), fields.end()); };
  std::vector<ServerTable> tables;
  ServerTable sessions{"sessions", {}, names(session_tie_fields())};
  for (const Column& column : SESSION_COLUMNS) sessions.columns.emplace_back(column.name);
  tables.push_back(std::move(sessions));
  for (const LedgerTable& table : ledger_tables()) {
    ServerTable described{table.name, {}, names(field_columns(table.columns))};
    for (const Column& column : table.columns) described.columns.emplace_back(column.name);
    tables.push_back(std::move(described));
  }
  return tables;
}

// A JSON value made to fit a column, as PostgreSQL would take it from JSON.
Json coerce(const Column& column, const Json& value) {
  auto bad = [&](const char* type) {
    return Refusal{400, "22P02", std::string("invalid input syntax for type ") + type + ": \"" +
                                     (value.is_string() ? value.get<std::string>() : value.dump()) + "\""};
  };
  if (value.is_null()) {
    if (column.kind == ColumnKind::Bool || std::string(column.name) == "uuid")
      throw Refusal{400, "23502",
                    std::string("null value in column \"") + column.name +
                        "\" of relation \"sessions\" violates not-null constraint"};
    return nullptr;
  }
  switch (column.kind) {
    case ColumnKind::Text:
    case ColumnKind::Uuid:
      if (value.is_string()) return value;
      if (value.is_number() || value.is_boolean()) return value.dump();
      throw bad("text");
    case ColumnKind::Bool:
      if (value.is_boolean()) return value;
      throw bad("boolean");
    case ColumnKind::Double: {
      if (value.is_number()) return value.get<double>();
      if (value.is_string()) {
        try {
          size_t used = 0;
          double number = std::stod(value.get<std::string>(), &used);
          if (used == value.get<std::string>().size()) return number;
        } catch (const std::exception&) {
        }
      }
      throw bad("double precision");
    }
    case ColumnKind::BigInt:
      // PostgreSQL reads the value's JSON text: 12 and "12" are a bigint,
      // 12.5 (and even 12.0) is not.
      if (value.is_number_integer()) return value;
      if (value.is_string()) {
        try {
          size_t used = 0;
          long long number = std::stoll(value.get<std::string>(), &used);
          if (used == value.get<std::string>().size()) return number;
        } catch (const std::exception&) {
        }
      }
      throw bad("bigint");
    case ColumnKind::Time:
      break;
  }
  throw bad("timestamp with time zone");
}

int64_t parse_time_or_refuse(const Json& value) {
  std::string text = value.is_string() ? value.get<std::string>() : value.dump();
  auto parsed = value.is_string() ? parse_instant_us(text) : std::nullopt;
  if (!parsed)
    throw Refusal{400, "22007", "invalid input syntax for type timestamp with time zone: \"" + text + "\""};
  return *parsed;
}

// The instant held in one of the two time stamp columns.
int64_t instant(const StoredRow& row, const Column& column) {
  return std::strcmp(column.name, "received_at") == 0 ? row.received_us : row.updated_us;
}

const Column& column_or_refuse(const TableView& s, const std::string& name) {
  const Column* column = s.find(name);
  if (!column) throw Refusal{400, "42703", "column " + s.name + "." + name + " does not exist"};
  return *column;
}

namespace {

// The table a data API path names ("/rest/v1/<table>"), if the fake has it.
std::optional<TableView> table_view(FakeBackend::State& s, const std::string& path) {
  if (path == "/rest/v1/sessions") {
    TableView view{"sessions", table_columns(s), {}, &s.rows, violated_check, tie_order};
    for (const Column& column : SESSION_COLUMNS) view.stored.push_back(&column);
    return view;
  }
  for (const LedgerTable& table : ledger_tables()) {
    if (s.*table.missing_while || path != "/rest/v1/" + std::string(table.name)) continue;
    TableView view{table.name, {}, {}, &s.ledger_rows[table.name], table.violated, nullptr};
    for (const Column& column : table.columns) view.columns.push_back(&column);
    view.stored = view.columns;
    view.tie = [fields = field_columns(table.columns)](const StoredRow& a, const StoredRow& b) {
      return tie_order_by(a, b, fields);
    };
    return view;
  }
  return std::nullopt;
}

void refuse(httplib::Response& res, const Refusal& r) {
  send_json(res, r.status, Json{{"code", r.code}, {"details", r.details}, {"hint", nullptr}, {"message", r.message}});
}

std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, by)) parts.push_back(part);
  return parts;
}

// A row as the API shows it: the chosen columns, in the chosen order.
Json show(const StoredRow& row, const std::vector<const Column*>& columns) {
  Json out = Json::object();
  for (const Column* column : columns)
    out[column->name] =
        column->kind == ColumnKind::Time ? Json(format_instant_us(instant(row, *column))) : row.values[column->name];
  return out;
}

int64_t read_count(const std::string& text, const char* what) {
  try {
    size_t used = 0;
    long long value = std::stoll(text, &used);
    if (used == text.size() && value >= 0) return value;
  } catch (const std::exception&) {
  }
  throw Refusal{400, "PGRST100", std::string("\"failed to parse ") + what + " (" + text + ")\""};
}

// The rows of `t` by (received_at, uuid), made again only after a write.
const std::vector<std::pair<int64_t, const std::map<std::string, StoredRow>::value_type*>>& rows_by_received(
    FakeBackend::State& s, const TableView& t) {
  FakeBackend::State::ReceivedOrder& order = s.received_order[t.rows];
  if (order.made_at != s.rows_written) {
    order.rows.clear();
    order.rows.reserve(t.rows->size());
    for (const auto& entry : *t.rows) order.rows.emplace_back(entry.second.received_us, &entry);
    std::sort(order.rows.begin(), order.rows.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : a.second->first < b.second->first;
    });
    order.made_at = s.rows_written;
  }
  return order.rows;
}

// `matched`: set to the number of rows the filters keep, before offset and
// limit, unless `count_wanted` is false (then it may be left at 0).
Json select_rows(FakeBackend::State& s, const TableView& t, const httplib::Request& req, const std::string& user_id,
                 size_t& matched, bool count_wanted) {
  std::vector<const Column*> columns;
  std::vector<std::pair<const Column*, bool>> order;  // column, ascending
  int64_t limit = -1, offset = 0;
  std::vector<std::pair<const Column*, std::string>> filters;
  std::vector<FilterTree> trees;

  for (const auto& [key, value] : req.params) {
    if (key == "or" || key == "and") {
      trees.push_back(read_tree(t, key == "or", value));
    } else if (key == "select") {
      for (const std::string& name : split(value, ',')) {
        if (name == "*")
          for (const Column* column : t.columns) columns.push_back(column);
        else
          columns.push_back(&column_or_refuse(t, name));
      }
    } else if (key == "order") {
      for (const std::string& term : split(value, ',')) {
        auto parts = split(term, '.');
        if (parts.empty() || parts.size() > 3) throw Refusal{400, "PGRST100", "\"failed to parse order (" + value + ")\""};
        bool ascending = parts.size() < 2 || parts[1] == "asc";
        if (parts.size() >= 2 && parts[1] != "asc" && parts[1] != "desc")
          throw Refusal{400, "PGRST100", "\"failed to parse order (" + value + ")\""};
        order.emplace_back(&column_or_refuse(t, parts[0]), ascending);
      }
    } else if (key == "limit") {
      limit = read_count(value, "limit");
    } else if (key == "offset") {
      offset = read_count(value, "offset");
    } else {
      filters.emplace_back(&column_or_refuse(t, key), value);
    }
  }
  if (columns.empty()) columns = t.columns;
  auto kept = [&](const StoredRow& row) {
    if (row.values["user_id"] != user_id) return false;  // row security
    for (const auto& [column, filter] : filters)
      if (!passes(row, *column, filter)) return false;
    for (const FilterTree& tree : trees)
      if (!passes_tree(row, tree)) return false;
    return true;
  };
  // The server's "max rows" setting caps every answer, whatever limit was asked.
  int64_t wanted = limit;  // what the answer holds at most; -1: every row
  if (s.max_rows > 0 && (wanted < 0 || wanted > s.max_rows)) wanted = s.max_rows;

  // A pull, page by page through a large table: its rows in the order asked
  // for are the rows by received_at and uuid from its lower bound on, so
  // that the answer reads a page's worth of rows instead of the whole table
  // (as the server's index does). What it answers is what the general way
  // below would: that order has no ties.
  const std::optional<int64_t> floor = received_floor(filters);
  const bool pull_order = order.size() == 2 && std::strcmp(order[0].first->name, "received_at") == 0 &&
                          order[0].second && std::strcmp(order[1].first->name, "uuid") == 0 && order[1].second;
  if (floor && pull_order && wanted >= 0 && !count_wanted) {
    const auto& by_received = rows_by_received(s, t);
    auto at = std::lower_bound(by_received.begin(), by_received.end(), *floor,
                               [](const auto& entry, int64_t bound) { return entry.first < bound; });
    Json out = Json::array();
    int64_t skipped = 0;
    for (; at != by_received.end() && static_cast<int64_t>(out.size()) < wanted; ++at) {
      if (!kept(at->second->second)) continue;
      if (skipped++ < offset) continue;
      out.push_back(show(at->second->second, columns));
    }
    return out;
  }

  std::vector<const StoredRow*> chosen;
  for (const auto& [uuid, row] : *t.rows) {
    if (floor && row.received_us < *floor) continue;  // fails the filter below: skipped cheaply
    if (kept(row)) chosen.push_back(&row);
  }
  matched = chosen.size();
  // Without an order the table's own order (here: by uuid) stands, as any order may.
  if (s.shuffle_ties) {
    static thread_local std::mt19937 random{std::random_device{}()};
    std::shuffle(chosen.begin(), chosen.end(), random);
  }
  // Rows the order leaves tied keep the order they have now (their place
  // decides last). Only the rows an answer can hold are sorted into place:
  // a large table answered page by page costs a pass per page, not a sort.
  std::vector<std::pair<const StoredRow*, size_t>> placed;
  placed.reserve(chosen.size());
  for (size_t i = 0; i < chosen.size(); ++i) placed.emplace_back(chosen[i], i);
  auto before = [&](const std::pair<const StoredRow*, size_t>& x, const std::pair<const StoredRow*, size_t>& y) {
    const StoredRow* a = x.first;
    const StoredRow* b = y.first;
    for (const auto& [column, ascending] : order) {
      int c;
      if (column->kind == ColumnKind::Time)
        c = instant(*a, *column) < instant(*b, *column) ? -1 : instant(*a, *column) > instant(*b, *column) ? 1 : 0;
      else
        c = a->values[column->name] < b->values[column->name] ? -1 : b->values[column->name] < a->values[column->name] ? 1 : 0;
      if (c != 0) return ascending ? c < 0 : c > 0;
    }
    return x.second < y.second;
  };
  if (wanted >= 0 && static_cast<size_t>(offset + wanted) < placed.size())
    std::partial_sort(placed.begin(), placed.begin() + offset + wanted, placed.end(), before);
  else
    std::sort(placed.begin(), placed.end(), before);
  for (size_t i = 0; i < placed.size(); ++i) chosen[i] = placed[i].first;

  Json out = Json::array();
  for (size_t i = static_cast<size_t>(offset); i < chosen.size(); ++i) {
    if (wanted >= 0 && static_cast<int64_t>(out.size()) >= wanted) break;
    out.push_back(show(*chosen[i], columns));
  }
  return out;
}

constexpr int64_t DAY_US = 86'400'000'000;

// The BEFORE INSERT OR UPDATE trigger of the schema: refuses a stamp more
// than a day ahead of the server's clock, keeps the stored row when the
// incoming stamp is not newer (false: skip the row), and sets received_at.
// For equal stamps the tie order decides; equal contents leave the stored
// row as it is (received_at included).
bool guard_row(const TableView& t, StoredRow& row, const StoredRow* stored, int64_t now) {
  if (row.updated_us > now + DAY_US)
    throw Refusal{400, "23514", "updated_at " + format_instant_us(row.updated_us) +
                                    " is more than 24 hours ahead of the server clock"};
  // Set once: a stored row keeps when and how its record was logged.
  if (stored)
    for (const char* kept : {"logged_at", "logged_how"})
      if (t.find(kept) && stored->values.contains(kept) && !stored->values.at(kept).is_null())
        row.values[kept] = stored->values.at(kept);
  if (stored && row.updated_us < stored->updated_us) return false;
  if (stored && row.updated_us == stored->updated_us && t.tie(row, *stored) <= 0) return false;
  row.received_us = now;
  return true;
}

// The table's CHECK constraints, on a row about to be written (PostgreSQL
// checks them after the BEFORE triggers). Under row security PostgreSQL
// leaves the failing row out of the refusal (details null); only a table
// without it gets "Failing row contains (...)".
void check_row(const TableView& t, const StoredRow& row, bool row_security) {
  const std::vector<const Column*>& columns = t.columns;
  std::optional<std::string> violated = t.violated(row);
  if (!violated) return;
  const std::string message = "new row for relation \"" + t.name + "\" violates check constraint \"" + *violated + "\"";
  if (row_security) throw Refusal{400, "23514", message};
  std::string failing;
  for (const Column* column : columns) {
    const Json& value = row.values[column->name];
    std::string text = column->kind == ColumnKind::Time
                           ? format_instant_us(instant(row, *column))
                           : value.is_null() ? "null" : value.is_string() ? value.get<std::string>() : value.dump();
    failing += (failing.empty() ? "" : ", ") + text;
  }
  throw Refusal{400, "23514", message, "Failing row contains (" + failing + ")."};
}

// Inserts each row, or with a resolution preference treats a row whose uuid
// exists: merge-duplicates updates it with the members sent (through the
// trigger's guard), ignore-duplicates leaves it. The whole batch succeeds or
// nothing changes. Returns the rows written.
Json upsert_rows(FakeBackend::State& s, const TableView& t, const httplib::Request& req, const std::string& user_id) {
  Json body;
  try {
    body = Json::parse(req.body);
  } catch (const std::exception&) {
    throw Refusal{400, "PGRST102", "Empty or invalid json"};
  }
  if (body.is_object()) body = Json::array({body});
  if (!body.is_array()) throw Refusal{400, "PGRST102", "Empty or invalid json"};
  std::string prefer = req.get_header_value("Prefer");
  bool merge = prefer.find("resolution=merge-duplicates") != std::string::npos;
  bool ignore = prefer.find("resolution=ignore-duplicates") != std::string::npos;
  // The conflict target must be a unique key; the primary key when none is named.
  if (req.has_param("on_conflict") && req.get_param_value("on_conflict") != "uuid")
    throw Refusal{400, "42P10", "there is no unique or exclusion constraint matching the ON CONFLICT specification"};
  const int64_t now = now_us();  // now(): one instant for the whole statement

  // The statement's column list: the `columns` parameter, or else the keys
  // of the first object, which every other object must then share. A row
  // lacking one of them gives it null; the update of an existing row sets
  // those columns alone, so a column outside the list keeps its value.
  std::vector<std::string> names;
  if (req.has_param("columns")) {
    // Names may be quoted as identifiers ("type"), as supabase-js sends them.
    for (std::string name : split(req.get_param_value("columns"), ',')) {
      name.erase(0, name.find_first_not_of(' '));
      name.erase(name.find_last_not_of(' ') + 1);
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
      names.push_back(name);
    }
  } else if (!body.empty() && body[0].is_object()) {
    for (const auto& [key, value] : body[0].items()) names.push_back(key);
  }
  for (const std::string& name : names)
    if (!t.find(name))
      throw Refusal{400, "PGRST204", "Could not find the '" + name + "' column of '" + t.name + "' in the schema cache"};
  for (const Json& item : body) {
    if (!item.is_object()) throw Refusal{400, "PGRST102", "All object keys must match"};
    if (req.has_param("columns")) continue;
    bool same = item.size() == names.size();
    for (const std::string& name : names) same = same && item.contains(name);
    if (!same) throw Refusal{400, "PGRST102", "All object keys must match"};
  }

  std::map<std::string, StoredRow> staged;
  std::vector<std::string> order;
  for (const Json& sent : body) {
    Json item = Json::object();
    for (const std::string& name : names) item[name] = sent.contains(name) ? sent[name] : Json(nullptr);
    if (!item.contains("uuid")) coerce(SESSION_COLUMNS[0], nullptr);  // refuses: uuid is the key
    std::string uuid = coerce(SESSION_COLUMNS[0], item["uuid"]).get<std::string>();

    auto existing = staged.count(uuid) ? staged.find(uuid) : t.rows->find(uuid);
    bool exists = staged.count(uuid) || existing != t.rows->end();
    if (exists && !merge && !ignore)
      throw Refusal{409, "23505", "duplicate key value violates unique constraint \"" + t.name + "_pkey\"",
                    "Key (uuid)=(" + uuid + ") already exists."};
    if (exists && existing->second.values["user_id"] != user_id)
      throw Refusal{403, "42501",
                    "new row violates row-level security policy (USING expression) for table \"" + t.name + "\""};

    // The row as proposed for insertion: defaults, then the members sent.
    StoredRow proposed;
    proposed.values = Json::object();
    for (const Column* column : t.stored) proposed.values[column->name] = nullptr;
    if (t.find("archived")) proposed.values["archived"] = 0;  // default 0
    proposed.values["user_id"] = user_id;  // default auth.uid()
    proposed.values["deleted"] = false;
    proposed.updated_us = now;  // default now()
    StoredRow row = exists ? existing->second : proposed;
    for (const auto& [key, value] : item.items()) {
      const Column& column = *t.find(key);
      if (column.kind == ColumnKind::Time) {
        if (value.is_null() && key == "updated_at")
          throw Refusal{400, "23502", "null value in column \"updated_at\" of relation \"" + t.name +
                                          "\" violates not-null constraint"};
        if (value.is_null()) continue;  // received_at: the trigger sets it
        int64_t instant = parse_time_or_refuse(value);
        if (key == "updated_at") proposed.updated_us = row.updated_us = instant;
      } else {
        proposed.values[key] = row.values[key] = coerce(column, value);
      }
    }
    if (row.values["user_id"] != user_id)
      throw Refusal{403, "42501", "new row violates row-level security policy for table \"" + t.name + "\""};
    // The insert trigger sees every proposed row, the update trigger the merged one.
    guard_row(t, proposed, nullptr, now);
    if (!s.without_checks) check_row(t, proposed, !s.without_row_security);
    if (exists && (ignore || !guard_row(t, row, &existing->second, now))) continue;
    if (!exists) row = proposed;
    if (!s.without_checks) check_row(t, row, !s.without_row_security);
    if (!staged.count(uuid)) order.push_back(uuid);
    staged[uuid] = std::move(row);
  }

  Json shown = Json::array();
  const std::vector<const Column*>& all = t.columns;
  for (const std::string& uuid : order) {
    (*t.rows)[uuid] = staged[uuid];
    ++s.rows_written;
    shown.push_back(show(staged[uuid], all));
  }
  return shown;
}

// PostgREST takes the schema of a read from Accept-Profile and of a write
// from Content-Profile; without the header it uses the first exposed schema,
// "public", which holds nothing of Varnio's.
void check_profile(const httplib::Request& req, const std::string& relation) {
  const char* header = req.method == "GET" || req.method == "HEAD" ? "Accept-Profile" : "Content-Profile";
  if (!req.has_header(header)) {
    bool function = relation.rfind("rpc/", 0) == 0;
    if (function)
      throw Refusal{404, "PGRST202", "Could not find the function public." + relation.substr(4) +
                                         " without parameters in the schema cache"};
    throw Refusal{404, "PGRST205", "Could not find the table 'public." + relation + "' in the schema cache"};
  }
  if (req.get_header_value(header) != "varnio")
    throw Refusal{406, "PGRST106", "The schema must be one of the following: public, graphql_public"};
}

}  // namespace

void handle_data(FakeBackend::State& s, const httplib::Request& req, httplib::Response& res) {
  std::lock_guard lock(s.mu);
  std::string apikey = req.get_header_value("apikey");
  if (apikey.empty())
    return send_json(res, 401, Json{{"message", "No API key found in request"},
                                    {"hint", "No `apikey` request header or url param was found."}});
  if (apikey != FakeBackend::ANON_KEY) return send_json(res, 401, Json{{"message", "Invalid API key"}});
  try {
    check_profile(req, req.path.substr(9));
    auto who = s.bearer(req, res, true);
    if (!who) return;
    const std::string* user_id = &who->user_id;

    if (std::optional<TableView> table = table_view(s, req.path)) {
      const TableView& t = *table;
      if (req.method == "GET") {
        size_t matched = 0;
        // "Prefer: count=exact|planned|estimated": the count in Content-Range,
        // "first-last/count" ("*/count" for no rows), exact here whichever is asked.
        const bool count_wanted = req.get_header_value("Prefer").find("count=") != std::string::npos;
        Json rows = select_rows(s, t, req, *user_id, matched, count_wanted);
        if (count_wanted) {
          const int64_t first = req.has_param("offset") ? std::stoll(req.get_param_value("offset")) : 0;
          res.set_header("Content-Range", rows.empty() ? "*/" + std::to_string(matched)
                                                       : std::to_string(first) + "-" +
                                                             std::to_string(first + static_cast<int64_t>(rows.size()) - 1) +
                                                             "/" + std::to_string(matched));
        }
        return send_json(res, 200, rows);
      }
      if (req.method == "POST") {
        Json shown = upsert_rows(s, t, req, *user_id);
        if (req.get_header_value("Prefer").find("return=representation") != std::string::npos) {
          // The rows written, with the columns of `select` when given.
          if (req.has_param("select") && req.get_param_value("select") != "*") {
            Json chosen = Json::array();
            for (const Json& row : shown) {
              Json picked = Json::object();
              for (const std::string& name : split(req.get_param_value("select"), ','))
                picked[column_or_refuse(t, name).name] = row[name];
              chosen.push_back(std::move(picked));
            }
            shown = std::move(chosen);
          }
          return send_json(res, 201, shown);
        }
        res.status = 201;
        return;
      }
      // No DELETE (or anything else) is granted on the table.
      throw Refusal{403, "42501", "permission denied for table " + t.name};
    }
    if (req.path == "/rest/v1/rpc/delete_my_data" || req.path == "/rest/v1/rpc/delete_my_account") {
      if (req.method != "POST") throw Refusal{405, "PGRST101", "Only POST is allowed for this function"};
      // Every table's rows of the account: the sessions and the ledger's.
      std::vector<std::map<std::string, StoredRow>*> tables = {&s.rows};
      for (auto& [name, rows] : s.ledger_rows) tables.push_back(&rows);
      for (auto* rows : tables)
        for (auto it = rows->begin(); it != rows->end();)
          it = it->second.values["user_id"] == *user_id ? rows->erase(it) : std::next(it);
      ++s.rows_written;
      if (req.path == "/rest/v1/rpc/delete_my_account") {
        for (auto it = s.users_by_email.begin(); it != s.users_by_email.end();)
          it = it->second.id == *user_id ? s.users_by_email.erase(it) : std::next(it);
      }
      res.status = 204;
      return;
    }
    if (req.path.rfind("/rest/v1/rpc/", 0) == 0)
      throw Refusal{404, "PGRST202",
                    "Could not find the function varnio." + req.path.substr(13) + " without parameters in the schema cache"};
    throw Refusal{404, "PGRST205", "Could not find the table 'varnio." + req.path.substr(9) + "' in the schema cache"};
  } catch (const Refusal& refusal) {
    refuse(res, refusal);
  }
}

}  // namespace varnio::fake
