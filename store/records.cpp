#include "store/records.hpp"

#include <algorithm>
#include <tuple>

#include "base/calendar.hpp"
#include "base/clock.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"
#include "store/edit_stamp.hpp"
#include "store/field_rules.hpp"
#include "store/schema.hpp"
#include "store/session_currency.hpp"
#include "store/session_listing.hpp"
#include "store/session_pieces.hpp"
#include "store/session_wallet.hpp"
#include "store/stakes_label.hpp"

namespace varnio {

// Parameters take consecutive placeholders from first_index, in the order build_filter() collected
// them, so a statement must hold the condition's placeholders together.
void FilterSql::bind_to(Statement& statement, int first_index) const {
  for (size_t i = 0; i < params.size(); ++i) statement.bind_json(first_index + static_cast<int>(i), params[i]);
}

FilterSql build_filter(const Json& filter) {
  FilterSql sql{"deleted=0", {}};
  if (!filter.is_object()) {
    if (!is_given(filter) && !filter.is_array() && !filter.is_object()) return sql;
    throw ValidationError("The filter must be an object.");
  }
  auto add = [&](const char* member, const char* condition) {
    if (!is_given(filter, member)) return;
    sql.where += condition;
    sql.params.push_back(filter.at(member));
  };
  if (is_given(filter, "type") && filter.at("type") != "All") add("type", " AND type=?");
  add("location", " AND location=?");
  add("game", " AND game=?");
  add("start_date", " AND date>=?");
  add("end_date", " AND date<=?");
  if (is_given(filter, "tag")) {
    const Json& tag = filter.at("tag");
    if (!tag.is_string()) throw ValidationError("The tag of the filter must be text.");
    // The tag index answers which records carry the tag (see init_db).
    sql.where += " AND sessions.id IN (SELECT session_id FROM session_tags WHERE tag=?)";
    sql.params.push_back(std::string(trim(tag.get_ref<const std::string&>())));
  }
  if (is_given(filter, "stakes")) {
    // The stakes as the page lists them: "1/2" is that small and big blind,
    // "2" a big blind of 2 without a small blind written.
    const Json& stakes = filter.at("stakes");
    auto key = stakes.is_string() ? read_stakes_label(stakes.get_ref<const std::string&>()) : std::nullopt;
    if (!key) throw ValidationError("The stakes of the filter must be written like 1/2 or 2.");
    sql.where += key->small_blind ? " AND big_blind=? AND small_blind=?" : " AND big_blind=? AND small_blind IS NULL";
    sql.params.push_back(key->big_blind);
    if (key->small_blind) sql.params.push_back(*key->small_blind);
  }
  return sql;
}

namespace {

const RecordField& field_of(RecordFieldIndex index) { return RECORD_FIELDS[index]; }

void require_given(RecordFieldIndex index, bool given) {
  if (!given) refuse_field(field_of(index), error_code::REQUIRED, "required.");
}

// The required fields are asked for first, in the order the page lists them.
void check_required(const Json& fields) {
  require_given(FIELD_TYPE, field_given(field_of(FIELD_TYPE), field_member(fields, field_of(FIELD_TYPE))));
  require_given(FIELD_DATE, field_given(field_of(FIELD_DATE), field_member(fields, field_of(FIELD_DATE))));
  // An amount given as "" is there, and refused as not a number.
  require_given(FIELD_BUY_IN, fields.contains(field_of(FIELD_BUY_IN).name));
  read_field_number(field_of(FIELD_BUY_IN), fields.at(field_of(FIELD_BUY_IN).name));
  require_given(FIELD_CASH_OUT, fields.contains(field_of(FIELD_CASH_OUT).name));
  read_field_number(field_of(FIELD_CASH_OUT), fields.at(field_of(FIELD_CASH_OUT).name));
}

std::string read_date(const Json& value) {
  if (!value.is_string() || !is_date_form(value.get_ref<const std::string&>()))
    refuse_field(field_of(FIELD_DATE), error_code::BAD_DATE, "must be a real calendar date written as YYYY-MM-DD.");
  return value.get<std::string>();
}

// A type is a word ("Cash", "Tournament" or the player's own): a number
// given as the type is refused, not stored as its digits.
std::string read_type(const Json& value) { return read_field_text(field_of(FIELD_TYPE), value); }

// Absent is no location; a member that is there must be text (null too).
std::string read_location(const Json& fields) {
  auto it = fields.find(field_of(FIELD_LOCATION).name);
  if (it == fields.end()) return {};
  return read_field_text(field_of(FIELD_LOCATION), *it, Trim::Yes);
}

template <class Read>
auto optional_value(const Json& fields, RecordFieldIndex index, Read read)
    -> std::optional<decltype(read(field_of(index), fields))> {
  const Json& value = field_member(fields, field_of(index));
  if (!field_given(field_of(index), value)) return std::nullopt;
  return read(field_of(index), value);
}

// A plain field: not given is null; a given value is read by its form.
template <size_t Field>
StoredValue<Field> plain_value(const Json& fields) {
  const RecordField& field = RECORD_FIELDS[Field];
  const Json& value = field_member(fields, field);
  if (!field_given(field, value)) return std::nullopt;
  if constexpr (json_form(RECORD_FIELDS[Field]) == JsonForm::Text) return read_field_text(field, value);
  else if constexpr (json_form(RECORD_FIELDS[Field]) == JsonForm::Number) return read_field_number(field, value);
  else return read_field_whole(field, value);
}
template <size_t... I>
PlainValues plain_values(const Json& fields, std::index_sequence<I...>) {
  return PlainValues{plain_value<FIRST_PLAIN_FIELD + I>(fields)...};
}

}  // namespace

RecordValues record_values(const Json& fields) {
  if (!fields.is_object()) throw ValidationError("Expected a session object.");
  check_required(fields);
  RecordValues values;
  values.date = read_date(field_member(fields, field_of(FIELD_DATE)));
  values.type = read_type(field_member(fields, field_of(FIELD_TYPE)));
  values.buy_in = read_field_number(field_of(FIELD_BUY_IN), fields.at(field_of(FIELD_BUY_IN).name));
  values.cash_out = read_field_number(field_of(FIELD_CASH_OUT), fields.at(field_of(FIELD_CASH_OUT).name));
  values.location = read_location(fields);
  values.hours = optional_value(fields, FIELD_HOURS, read_field_number);
  values.big_blind = optional_value(fields, FIELD_BIG_BLIND, read_field_number);
  values.field_size = optional_value(fields, FIELD_FIELD_SIZE, read_field_whole);
  static_cast<SessionDetails&>(values) = read_session_details(fields);
  static_cast<PlayDetails&>(values) =
      read_play_details(fields, PlayContext{values.cash_out, values.big_blind, values.field_size});
  values.wallet = read_session_wallet(member_or_null(fields, "wallet"));
  values.currency = optional_value(fields, FIELD_CURRENCY, read_field_currency);
  values.plain = plain_values(fields, std::make_index_sequence<std::tuple_size_v<PlainValues>>());
  static_cast<LoggedDetails&>(values) = read_logged_details(fields);
  values.pieces = read_pieces(field_member(fields, field_of(FIELD_PIECES)));
  return values;
}

int64_t read_record_id(const Json& id) { return read_integer(id, "Session id"); }

Json record_object(const Statement& row) {
  constexpr int count = static_cast<int>(SESSION_COLUMN_NAMES.size());
  Json record = object_with_room(count);
  auto& members = record.get_ref<Json::object_t&>();
  // Names and columns are paired by position, so the query must select exactly SESSION_COLUMNS.
  // Appending directly skips the search for an existing key and keeps the column order.
  for (int col = 0; col < count; ++col) members.emplace_back(SESSION_COLUMN_NAMES[col], row.json(col));
  return record;
}

namespace {
// Hands each record of the get_sessions list, in its order, to `each`.
template <class Each>
void for_each_session(const std::string& db_file, const Json& filter, Each each) {
  FilterSql where = build_filter(filter);
  Connection conn = get_conn(db_file);
  Statement query = conn.prepare(std::string("SELECT ") + SESSION_COLUMNS + " FROM sessions WHERE " + where.where +
                                 " ORDER BY date DESC, id DESC");
  where.bind_to(query);
  while (query.step()) each(record_object(query));
}
}  // namespace

Json get_sessions(const std::string& db_file, const Json& filter) {
  Json records = Json::array();
  for_each_session(db_file, filter, [&](Json record) { records.push_back(std::move(record)); });
  return records;
}

void write_sessions(const std::string& db_file, const Json& filter, JsonStream& out) {
  JsonArrayWriter records(out);
  for_each_session(db_file, filter, [&](const Json& record) { records.element(record); });
}

Json get_sessions_page(const std::string& db_file, const Json& filter, const Json& offset_arg, const Json& limit_arg,
                       const Json& listing_arg) {
  FilterSql where = build_filter(filter);
  ListingSql listing = build_listing(listing_arg);
  int64_t offset = read_integer(offset_arg, "Offset");
  int64_t limit = read_integer(limit_arg, "Limit");
  if (offset < 0) throw ValidationError("Offset must not be negative.");
  if (limit < 1 || limit > MAX_PAGE_LIMIT)
    throw ValidationError("Limit must be from 1 to " + std::to_string(MAX_PAGE_LIMIT) + ".");
  const std::string conditions = where.where + listing.where;
  auto bind_conditions = [&](Statement& statement) {
    where.bind_to(statement);
    int next = static_cast<int>(where.params.size()) + 1;
    for (const Json& param : listing.params) statement.bind_json(next++, param);
    return next;
  };
  Connection conn = get_conn(db_file);
  // In the list's own order the date index holds the order and the engine
  // cuts the stretch inside it. Another order sorts the filtered records,
  // keeping the first offset + limit of them while it does: a stretch in the
  // second half is read from the other end, in the order turned round, so
  // the end of the list costs what its start does. Only that choice needs
  // the count when the caller does not want it: counting walks every record
  // of the filter, which costs more than the stretch itself far down a long list.
  const bool may_read_from_end = !listing.reversed_order_by.empty() && offset > 0;
  int64_t total = -1;
  if (listing.counted || may_read_from_end) {
    Statement count = conn.prepare("SELECT COUNT(*) FROM sessions WHERE " + conditions);
    bind_conditions(count);
    count.step();
    total = count.int64(0);
  }
  Json page = Json::object();
  if (listing.counted) page["total"] = total;
  const bool from_end = may_read_from_end && offset > total / 2 && offset < total;
  int64_t read_offset = offset, read_limit = limit;
  if (from_end) {
    read_limit = std::min(limit, total - offset);
    read_offset = total - offset - read_limit;
  }
  Statement query = conn.prepare(std::string("SELECT ") + SESSION_COLUMNS + " FROM sessions WHERE " + conditions +
                                 " ORDER BY " + (from_end ? listing.reversed_order_by : listing.order_by) +
                                 " LIMIT ? OFFSET ?");
  int next = bind_conditions(query);
  query.bind(next, read_limit).bind(next + 1, read_offset);
  Json records = Json::array();
  while (query.step()) records.push_back(record_object(query));
  if (from_end) std::reverse(records.begin(), records.end());
  page["records"] = std::move(records);
  return page;
}

Json get_session(const std::string& db_file, const Json& id) {
  int64_t record_id = read_record_id(id);
  Connection conn = get_conn(db_file);
  Statement query =
      conn.prepare(std::string("SELECT ") + SESSION_COLUMNS + " FROM sessions WHERE id=? AND deleted=0");
  query.bind(1, record_id);
  // An unknown id and a deleted record both give null.
  if (!query.step()) return nullptr;
  return record_object(query);
}

void bind_record_values(Statement& statement, const RecordValues& values) {
  std::apply([&](const auto&... value) {
    // SQL parameters count from 1. The comma fold runs left to right, so each member of the tuple
    // gets the next index; record_members() must therefore keep the order of RECORD_FIELDS.
    int index = 1;
    (statement.bind(index++, value), ...);
  }, record_members(values));
}

namespace {
template <class T>
Json json_of(const T& value) {
  return Json(value);
}
// The more specialised overload, chosen for optional members; an empty one becomes null.
template <class T>
Json json_of(const std::optional<T>& value) {
  return value ? Json(*value) : Json();
}
}  // namespace

// The result follows table order, so the FIELD_ constants index it.
std::array<Json, RECORD_FIELDS.size()> record_field_values(const RecordValues& values) {
  std::array<Json, RECORD_FIELDS.size()> out;
  std::apply([&](const auto&... value) {
    size_t at = 0;
    ((out[at++] = json_of(value)), ...);
  }, record_members(values));
  return out;
}

namespace {
// "type,buy_in,...": every record field, in table order.
std::string field_list() {
  std::string list;
  for (const RecordField& field : RECORD_FIELDS) list += (list.empty() ? "" : ",") + std::string(field.name);
  return list;
}
// "type=?,buy_in=?,...,logged_at=COALESCE(logged_at,?),...": an UPDATE's SET list.
std::string assignment_list() {
  std::string list;
  for (const RecordField& field : RECORD_FIELDS) list += (list.empty() ? "" : ",") + assignment_of(field);
  return list;
}

void read_column(const Statement& row, int col, std::string& out) { out = row.text(col); }
void read_column(const Statement& row, int col, double& out) { out = row.real(col); }
void read_column(const Statement& row, int col, std::optional<std::string>& out) { out = row.opt_text(col); }
void read_column(const Statement& row, int col, std::optional<double>& out) {
  out = row.is_null(col) ? std::nullopt : std::optional<double>(row.real(col));
}
void read_column(const Statement& row, int col, std::optional<int64_t>& out) {
  out = row.is_null(col) ? std::nullopt : std::optional<int64_t>(row.int64(col));
}
}  // namespace

std::string record_field_columns() { return field_list(); }

RecordValues stored_record_values(const Statement& row, int first_col) {
  RecordValues values;
  std::apply([&](auto&... member) {
    int col = first_col;
    (read_column(row, col++, member), ...);
  }, record_members(values));
  return values;
}

Statement prepare_new_record_insert(Connection& conn) {
  std::string values;
  for (size_t i = 0; i < RECORD_FIELDS.size(); ++i) values += "?,";
  return conn.prepare("INSERT INTO sessions(" + field_list() + ",uuid,updated_at,deleted) VALUES(" + values + "?,?,0)");
}

// The reset lets one prepared statement insert many records. Committing is left to the caller, so
// save_live_session() can add the record and remove the timer in one commit.
void insert_new_record(Statement& insert, const RecordValues& values) {
  insert.reset();
  bind_record_values(insert, values);
  constexpr int next = static_cast<int>(RECORD_FIELDS.size()) + 1;
  insert.bind(next, new_uuid()).bind(next + 1, now_iso()).run();
}

void insert_entered_record(Connection& conn, const RecordValues& values) {
  check_session_wallet(conn, values.wallet);
  Statement insert = prepare_new_record_insert(conn);
  if (values.currency) {
    insert_new_record(insert, values);
  } else {
    RecordValues entered = values;
    entered.currency = new_session_currency(conn, values.wallet);
    insert_new_record(insert, entered);
  }
  remember_session_wallet(conn, values.wallet);
}

void add_session(const std::string& db_file, const Json& fields, int64_t now_ms) {
  RecordValues values = record_values(fields);
  static_cast<LoggedDetails&>(values) = logged_now(now_ms, LOGGED_ENTERED);
  Connection conn = get_conn(db_file);
  insert_entered_record(conn, values);
  conn.commit();
}

std::string edit_stamp(Connection& conn, int64_t record_id) { return edit_stamp_of(conn, "sessions", record_id); }

namespace {
constexpr const char* NO_SUCH_SESSION = "No such session.";

std::optional<std::string> stored_wallet(Connection& conn, int64_t record_id) {
  Statement read = conn.prepare("SELECT wallet FROM sessions WHERE id=?");
  read.bind(1, record_id);
  return read.step() ? read.opt_text(0) : std::nullopt;
}

// The row of a live session: a missing id (never there, or gone with a wipe)
// and a deleted one are the same to the player, and a tombstone is never
// written into (it would stay deleted, and hold an edit nobody sees).
void require_live_session(Connection& conn, int64_t record_id) {
  Statement find = conn.prepare("SELECT 1 FROM sessions WHERE id=? AND deleted=0");
  find.bind(1, record_id);
  if (!find.step()) throw ValidationError(NO_SUCH_SESSION);
}

// Runs `update`, a write of one session bound to its id; the session must still be
// live when it writes, as a sync cycle may delete it between the check and
// the write.
void write_live_session(Connection& conn, Statement& update) {
  update.run();
  if (conn.changes() == 0) throw ValidationError(NO_SUCH_SESSION);
}
}  // namespace

void update_session(const std::string& db_file, const Json& id, const Json& fields) {
  RecordValues values = record_values(fields);
  // An edit never says when or how the record was logged: the stored pair stays.
  static_cast<LoggedDetails&>(values) = {};
  int64_t record_id = read_record_id(id);
  Connection conn = get_conn(db_file);
  require_live_session(conn, record_id);
  check_session_wallet(conn, values.wallet, stored_wallet(conn, record_id));
  std::string stamp = edit_stamp(conn, record_id);
  Statement update = conn.prepare("UPDATE sessions SET " + assignment_list() + ",updated_at=? WHERE id=? AND deleted=0");
  bind_record_values(update, values);
  constexpr int next = static_cast<int>(RECORD_FIELDS.size()) + 1;
  update.bind(next, stamp).bind(next + 1, record_id);
  write_live_session(conn, update);
  conn.commit();
}

void delete_session(const std::string& db_file, const Json& id) {
  int64_t record_id = read_record_id(id);
  Connection conn = get_conn(db_file);
  require_live_session(conn, record_id);
  std::string stamp = edit_stamp(conn, record_id);
  Statement update = conn.prepare("UPDATE sessions SET deleted=1, updated_at=? WHERE id=? AND deleted=0");
  update.bind(1, stamp).bind(2, record_id);
  write_live_session(conn, update);
  conn.commit();
}

Json get_tags(const std::string& db_file) {
  Connection conn = get_conn(db_file);
  Statement query = conn.prepare(
      "SELECT t.tag FROM session_tags t JOIN sessions s ON s.id=t.session_id WHERE s.deleted=0 "
      "GROUP BY t.tag ORDER BY COUNT(*) DESC, t.tag LIMIT ?");
  query.bind(1, MAX_TAGS_LISTED);
  Json tags = Json::array();
  while (query.step()) tags.push_back(query.text(0));
  return tags;
}

Json get_games(const std::string& db_file) {
  Connection conn = get_conn(db_file);
  // SQLite refuses to prepare this statement if the named index is missing or unusable, so the
  // index and this condition must change together. The most used games come first, ties by name.
  Statement query = conn.prepare(
      "SELECT game FROM sessions INDEXED BY idx_sessions_game WHERE game IS NOT NULL AND deleted=0 "
      "GROUP BY game ORDER BY COUNT(*) DESC, game LIMIT ?");
  query.bind(1, MAX_GAMES_LISTED);
  Json games = Json::array();
  while (query.step()) games.push_back(query.text(0));
  return games;
}

}  // namespace varnio
