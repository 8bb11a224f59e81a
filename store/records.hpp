#pragma once
// Session records: the filter, the reading rule of a whole record, its
// stored form and the reads and writes the page uses on records.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/calendar.hpp"
#include "base/json.hpp"
#include "base/json_stream.hpp"
#include "store/db.hpp"
#include "store/logged_at.hpp"
#include "store/record_fields.hpp"
#include "store/play_details.hpp"
#include "store/session_details.hpp"

namespace varnio {

// The SQL conditions of a session filter (joined with AND, always including
// deleted=0) with their parameters. Null, "", 0 and false mean no filter;
// anything else that is not an object fails with ValidationError. Members:
// type, game, location, start_date, end_date, tag, and stakes ("1/2": that
// small and big blind; "2": a big blind of 2 without a small blind).
struct FilterSql {
  std::string where;
  std::vector<Json> params;

  void bind_to(Statement& statement, int first_index = 1) const;
};
FilterSql build_filter(const Json& filter);

// The stored form of a field's value, by its JSON form.
template <size_t Field>
using StoredValue = std::conditional_t<json_form(RECORD_FIELDS[Field]) == JsonForm::Text, std::optional<std::string>,
                                       std::conditional_t<json_form(RECORD_FIELDS[Field]) == JsonForm::Number,
                                                          std::optional<double>, std::optional<int64_t>>>;

// The fields after the currency and before logged_at are plain: each is read
// by its own row alone (store/field_rules.hpp), with no rule against another
// field, and needs no code of its own here. The two logged fields, which the
// log writes itself, follow (store/logged_at.hpp), then the session's pieces
// of deals (store/session_pieces.hpp).
inline constexpr size_t FIRST_PLAIN_FIELD = FIELD_CURRENCY + 1;
inline constexpr size_t FIRST_LOGGED_FIELD = FIELD_LOGGED_AT;
template <class Sequence>
struct PlainValuesOf;
template <size_t... I>
struct PlainValuesOf<std::index_sequence<I...>> {
  using type = std::tuple<StoredValue<FIRST_PLAIN_FIELD + I>...>;
};
using PlainValues = PlainValuesOf<std::make_index_sequence<FIRST_LOGGED_FIELD - FIRST_PLAIN_FIELD>>::type;

// The stored values of a field object (RECORD_FIELDS), worked out before any write.
struct RecordValues : SessionDetails, PlayDetails, LoggedDetails {
  std::string type;
  double buy_in = 0;
  double cash_out = 0;
  std::string location;
  std::string date;
  std::optional<double> hours;
  std::optional<double> big_blind;
  std::optional<int64_t> field_size;
  std::optional<std::string> wallet;  // the uuid of the wallet it was played from (read_session_wallet)
  std::optional<std::string> currency;  // a code of the currency table; none: the player's currency
  PlainValues plain;                  // the plain fields, in table order
  std::optional<std::string> pieces;  // the canonical text of its pieces of deals (read_pieces)
};
// The members in RECORD_FIELDS order, which is the order they are bound in:
// read-only for a const record, writable to read a stored record back.
// The content members are all but the two logged fields: what the player
// wrote, which the imports compare to find a record the log already holds.
template <class Values>
  requires std::is_same_v<std::remove_const_t<Values>, RecordValues>
inline auto record_members_before_logged(Values& v) {
  return std::tuple_cat(std::tie(v.type, v.buy_in, v.cash_out, v.location, v.date, v.hours, v.big_blind,
                                 v.field_size, v.game, v.start_time, v.expenses, v.notes, v.small_blind, v.straddle,
                                 v.finish_position, v.entries, v.addons, v.bounties, v.tags, v.wallet, v.currency),
                        std::apply([](auto&... plain) { return std::tie(plain...); }, v.plain));
}
template <class Values>
  requires std::is_same_v<std::remove_const_t<Values>, RecordValues>
inline auto record_content_members(Values& v) {
  return std::tuple_cat(record_members_before_logged(v), std::tie(v.pieces));
}
template <class Values>
  requires std::is_same_v<std::remove_const_t<Values>, RecordValues>
inline auto record_members(Values& v) {
  return std::tuple_cat(record_members_before_logged(v), std::tie(v.logged_at, v.logged_how, v.pieces));
}
static_assert(std::tuple_size_v<decltype(record_members(std::declval<const RecordValues&>()))> ==
                  RECORD_FIELDS.size(),
              "a record field needs its member in record_members");
// The one reading rule of a record: the page's writes, the live timer's save,
// every import and every pulled row decide through it. Each field is read by
// its own rule (store/field_rules.hpp), then the rules between fields
// (store/play_details.hpp); the first problem throws ValidationError naming
// the field. The required fields are asked for first.
RecordValues record_values(const Json& fields);
// "type,buy_in,...": every record field's column, in table order.
std::string record_field_columns();
// The values of a row selected with record_field_columns(), from column
// `first_col` on, as they are stored.
RecordValues stored_record_values(const Statement& row, int first_col = 0);
// The values as JSON, in RECORD_FIELDS order; an optional value not given is null.
std::array<Json, RECORD_FIELDS.size()> record_field_values(const RecordValues& values);
// Binds the values to parameters 1 to RECORD_FIELDS.size(), in table order.
void bind_record_values(Statement& statement, const RecordValues& values);

// The statement that inserts one new record (a fresh uuid, stamped now, not
// deleted): prepare it once on `conn`, then insert_new_record() per record.
Statement prepare_new_record_insert(Connection& conn);
void insert_new_record(Statement& insert, const RecordValues& values);

// Inserts a record the player entered (the session dialog, the live timer):
// its wallet must be open, and the next new record starts in it; without a
// currency of its own it gets new_session_currency's. No commit.
void insert_entered_record(Connection& conn, const RecordValues& values);

int64_t read_record_id(const Json& id);

// A row read with SESSION_COLUMNS as a record object.
Json record_object(const Statement& row);

Json get_sessions(const std::string& db_file, const Json& filter);
// The same list written to `out` record by record while it is read.
void write_sessions(const std::string& db_file, const Json& filter, JsonStream& out);
// One stretch of the get_sessions list: {"total": records in the filter,
// "records": at most `limit` of them from position `offset` (from 0), in the
// same order}. Offset and limit are whole numbers, 0 <= offset, 1 <= limit <=
// MAX_PAGE_LIMIT; anything else fails with ValidationError. `listing` (null
// for the get_sessions order) orders and searches the list: see
// store/session_listing.hpp; "total" then counts the records found, and
// `{"total": false}` leaves it out.
constexpr int64_t MAX_PAGE_LIMIT = 1000;
Json get_sessions_page(const std::string& db_file, const Json& filter, const Json& offset, const Json& limit,
                       const Json& listing = nullptr);
Json get_session(const std::string& db_file, const Json& id);
// The stamp an edit of record `record_id` gets: the clock's instant, or one
// millisecond after the stamp the record holds when that is later. Last-write-
// wins compares these stamps across devices, so an edit made on a computer
// whose clock is behind still beats the version it changed. A stored stamp
// more than 23 hours ahead of the clock is not followed: the server refuses
// such stamps, so no other device holds that version, and an edit stamped
// after it could never be sent.
std::string edit_stamp(Connection& conn, int64_t record_id);

// The writes commit once and throw on failure; nothing is written then.
// A new record is logged at `now_ms` (the program's clock), as entered.
void add_session(const std::string& db_file, const Json& fields, int64_t now_ms = system_now_ms());
void update_session(const std::string& db_file, const Json& id, const Json& fields);
void delete_session(const std::string& db_file, const Json& id);

// The games of the log's records (not deleted), most used first, at most
// MAX_GAMES_LISTED of them, for the page's suggestions: read from the game
// index alone, so the page never needs the log to offer them.
constexpr int64_t MAX_GAMES_LISTED = 100;
Json get_games(const std::string& db_file);

// The tags of the log's records (not deleted), most used first, at most
// MAX_TAGS_LISTED of them, for the page's suggestions.
constexpr int64_t MAX_TAGS_LISTED = 200;
Json get_tags(const std::string& db_file);

}  // namespace varnio
