#include "store/live_session.hpp"

#include <algorithm>
#include <optional>

#include "base/calendar.hpp"
#include "base/clock.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"
#include "store/db.hpp"
#include "store/field_rules.hpp"
#include "store/records.hpp"
#include "store/session_details.hpp"
#include "store/settings.hpp"

namespace varnio {

namespace {

constexpr int64_t MS_PER_HOUR = 3600 * 1000;
constexpr size_t MAX_STAKES_CHARACTERS = 40;

const char* const NONE_RUNNING = "No live session is running.";
const char* const UNREADABLE = "The stored live session cannot be read; discard it to start a new one.";

// The instants a stored timer may hold: those the program writes as a
// four-digit year (0001-01-01 to 9999-12-31, UTC). Anything outside is a
// damaged or planted row; the differences of two such instants, and of one
// with any clock reading, stay far inside the 64-bit range below.
constexpr int64_t EARLIEST_INSTANT_MS = -62135596800000;  // 0001-01-01T00:00:00Z
constexpr int64_t LATEST_INSTANT_MS = 253402300799999;    // 9999-12-31T23:59:59.999Z

// a - b, held at the ends of the 64-bit range instead of overflowing (the
// clock, which tests may set anywhere, is one operand).
int64_t clamped_difference(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_sub_overflow(a, b, &out)) return b < 0 ? INT64_MAX : INT64_MIN;
  return out;
}

// The timer as stored. Instants are epoch milliseconds of the program's clock.
struct LiveSession {
  std::string type;
  std::string location;
  std::optional<double> buy_in;
  std::string date;        // local date of the start
  std::string start_time;  // local "HH:MM" of the start
  int64_t started_at = 0;
  int64_t break_ms = 0;    // finished breaks
  std::optional<int64_t> break_started_at;
  // What is played, as asked when the timer starts: the game ("NLH") and the
  // stakes as the player writes them ("1/2"), both possibly empty. They are
  // stored, shown and proposed only when given, so a row or an answer
  // without them is what it was before they existed.
  std::string game;
  std::string stakes;

  // Playing time up to `now`: a break under way counts from its start. A
  // clock set back before the start reads as no time rather than less.
  int64_t playing_ms(int64_t now) const {
    int64_t end = break_started_at ? *break_started_at : now;
    return std::max<int64_t>(0, clamped_difference(clamped_difference(end, started_at), break_ms));
  }
  int64_t current_break_ms(int64_t now) const {
    return break_started_at ? std::max<int64_t>(0, clamped_difference(now, *break_started_at)) : 0;
  }
  // Both parts are non-negative; their sum is held at the top of the range.
  int64_t all_break_ms(int64_t now) const {
    int64_t current = current_break_ms(now);
    return current > INT64_MAX - break_ms ? INT64_MAX : break_ms + current;
  }
};

// The game and stakes after the members of `json`, where given.
Json with_play(Json json, const LiveSession& s) {
  if (!s.game.empty()) json["game"] = s.game;
  if (!s.stakes.empty()) json["stakes"] = s.stakes;
  return json;
}

Json stored_form(const LiveSession& s) {
  return with_play(Json{{"type", s.type},
              {"location", s.location},
              {"buy_in", s.buy_in ? Json(*s.buy_in) : Json(nullptr)},
              {"date", s.date},
              {"start_time", s.start_time},
              {"started_at_ms", s.started_at},
              {"break_ms", s.break_ms},
              {"break_started_at_ms", s.break_started_at ? Json(*s.break_started_at) : Json(nullptr)}}, s);
}

// A whole number of milliseconds as stored; a fraction, a number beyond the
// 64-bit range or anything else is unreadable (converting those is undefined).
int64_t stored_ms(const Json& value) {
  if (!value.is_number_integer()) throw ValidationError(UNREADABLE);
  if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
    throw ValidationError(UNREADABLE);
  return value.get<int64_t>();
}

// The numbers of a stored timer must describe a session the program could
// have timed: instants within its clock's range, a break under way that began
// at or after the start, and finished breaks that fit between the start and
// the end of that range. (Finished breaks are not held to the span up to a
// break under way: a clock set back between breaks can make them longer.)
void check_ranges(const LiveSession& s) {
  auto instant = [](int64_t ms) { return ms >= EARLIEST_INSTANT_MS && ms <= LATEST_INSTANT_MS; };
  bool ok = instant(s.started_at) && s.break_ms >= 0 && s.break_ms <= LATEST_INSTANT_MS - s.started_at;
  if (ok && s.break_started_at) ok = instant(*s.break_started_at) && *s.break_started_at >= s.started_at;
  if (!ok) throw ValidationError(UNREADABLE);
}

LiveSession from_stored(const std::string& text) {
  try {
    Json j = Json::parse(text);
    LiveSession s;
    s.type = j.at("type").get<std::string>();
    s.location = j.at("location").get<std::string>();
    if (!j.at("buy_in").is_null()) s.buy_in = j.at("buy_in").get<double>();
    s.date = j.at("date").get<std::string>();
    s.start_time = j.at("start_time").get<std::string>();
    s.started_at = stored_ms(j.at("started_at_ms"));
    s.break_ms = stored_ms(j.at("break_ms"));
    if (!j.at("break_started_at_ms").is_null()) s.break_started_at = stored_ms(j.at("break_started_at_ms"));
    s.game = j.value("game", std::string());
    s.stakes = j.value("stakes", std::string());
    check_ranges(s);
    return s;
  } catch (const Json::exception&) {
    throw ValidationError(UNREADABLE);
  }
}

Json page_form(const LiveSession& s, int64_t now) {
  return with_play(Json{{"type", s.type},
              {"location", s.location},
              {"buy_in", s.buy_in ? Json(*s.buy_in) : Json(nullptr)},
              {"date", s.date},
              {"start_time", s.start_time},
              {"started_at", iso_of_ms(s.started_at)},
              {"on_break", s.break_started_at.has_value()},
              {"break_started_at", s.break_started_at ? Json(iso_of_ms(*s.break_started_at)) : Json(nullptr)},
              {"playing_seconds", s.playing_ms(now) / 1000},
              {"break_seconds", s.all_break_ms(now) / 1000},
              {"current_break_seconds", s.current_break_ms(now) / 1000}}, s);
}

std::optional<LiveSession> read_timer(Connection& conn) {
  std::optional<std::string> text = read_setting(conn, setting_key::LIVE_SESSION);
  if (!text) return std::nullopt;
  return from_stored(*text);
}

// Takes the write lock before the first read, so that the check and the
// change of one operation see the same row.
void lock_for_change(Connection& conn) { conn.exec("BEGIN IMMEDIATE"); }

LiveSession require_timer(Connection& conn) {
  std::optional<LiveSession> timer = read_timer(conn);
  if (!timer) throw ValidationError(NONE_RUNNING);
  return *timer;
}

Json write_timer(Connection& conn, const LiveSession& s, int64_t now) {
  write_setting(conn, setting_key::LIVE_SESSION, stored_form(s).dump());
  conn.commit();
  return page_form(s, now);
}

// The members of a start or update, read before anything is written.
void read_fields(const Json& fields, LiveSession& s, bool starting) {
  if (!fields.is_object()) throw ValidationError("Expected a live session object.");
  if (auto it = fields.find("type"); it != fields.end() || starting) {
    // The timer's texts become the same fields of its record: read by those
    // fields' rules, so the timer never holds what its record refuses.
    const RecordField& type_field = RECORD_FIELDS[FIELD_TYPE];
    if (it == fields.end() || !field_given(type_field, *it)) refuse_field(type_field, error_code::REQUIRED, "required.");
    s.type = read_field_text(type_field, *it, Trim::Yes);
  }
  if (auto it = fields.find("location"); it != fields.end()) {
    if (it->is_null()) {
      s.location.clear();
    } else {
      s.location = read_field_text(RECORD_FIELDS[FIELD_LOCATION], *it, Trim::Yes);
    }
  }
  if (auto it = fields.find("game"); it != fields.end()) {
    const bool cleared = it->is_null() || (it->is_string() && trim(it->get_ref<const std::string&>()).empty());
    s.game = cleared ? std::string() : read_field_text(RECORD_FIELDS[FIELD_GAME], *it, Trim::Yes);
  }
  if (auto it = fields.find("stakes"); it != fields.end()) {
    // Read into the blinds when the session is saved; held here as typed.
    if (!it->is_null() && !it->is_string()) throw ValidationError("Stakes must be text, like 1/2.");
    s.stakes = it->is_null() ? std::string() : std::string(trim(it->get_ref<const std::string&>()));
    if (s.stakes.size() > MAX_STAKES_CHARACTERS) throw ValidationError("Stakes must be at most 40 characters.");
  }
  if (auto it = fields.find("buy_in"); it != fields.end()) {
    bool cleared = it->is_null() || (it->is_string() && trim(it->get_ref<const std::string&>()).empty());
    if (cleared) {
      s.buy_in.reset();
    } else {
      s.buy_in = read_number(*it, "Buy-in");
    }
  }
}

}  // namespace

Json get_live_session(const std::string& db_file, int64_t now_ms) {
  Connection conn = get_conn(db_file);
  std::optional<LiveSession> timer = read_timer(conn);
  if (!timer) return nullptr;
  return page_form(*timer, now_ms);
}

Json start_live_session(const std::string& db_file, const Json& fields, int64_t now_ms) {
  LiveSession s;
  read_fields(fields, s, true);
  LocalStamp start = local_stamp(now_ms);
  s.date = start.date;
  s.start_time = start.time;
  s.started_at = now_ms;
  Connection conn = get_conn(db_file);
  lock_for_change(conn);
  if (read_setting(conn, setting_key::LIVE_SESSION))
    throw ValidationError("A live session is already running; stop or discard it before starting another.");
  return write_timer(conn, s, now_ms);
}

Json update_live_session(const std::string& db_file, const Json& fields, int64_t now_ms) {
  Connection conn = get_conn(db_file);
  lock_for_change(conn);
  LiveSession s = require_timer(conn);
  read_fields(fields, s, false);
  return write_timer(conn, s, now_ms);
}

Json pause_live_session(const std::string& db_file, int64_t now_ms) {
  Connection conn = get_conn(db_file);
  lock_for_change(conn);
  LiveSession s = require_timer(conn);
  if (s.break_started_at) throw ValidationError("The live session is already on a break.");
  // A clock set back before the start begins the break at the start, one
  // beyond the range at its end: no break lies outside its session or the
  // clock's range (a stored one that does is unreadable).
  s.break_started_at = std::clamp(now_ms, s.started_at, LATEST_INSTANT_MS);
  return write_timer(conn, s, now_ms);
}

Json resume_live_session(const std::string& db_file, int64_t now_ms) {
  Connection conn = get_conn(db_file);
  lock_for_change(conn);
  LiveSession s = require_timer(conn);
  if (!s.break_started_at) throw ValidationError("The live session is not on a break.");
  // Held within the clock's range, so that the stored timer stays readable
  // whatever the clock reads.
  s.break_ms = std::min(s.all_break_ms(now_ms), LATEST_INSTANT_MS - s.started_at);
  s.break_started_at.reset();
  return write_timer(conn, s, now_ms);
}

Json stop_live_session(const std::string& db_file, int64_t now_ms) {
  Connection conn = get_conn(db_file);
  std::optional<LiveSession> timer = read_timer(conn);
  if (!timer) throw ValidationError(NONE_RUNNING);
  double hours = round_to(static_cast<double>(timer->playing_ms(now_ms)) / MS_PER_HOUR, 2);
  return with_play(Json{{"date", timer->date},
                        {"start_time", timer->start_time},
                        {"hours", hours},
                        {"type", timer->type},
                        {"location", timer->location},
                        {"buy_in", timer->buy_in ? Json(*timer->buy_in) : Json(nullptr)}},
                   *timer);
}

void save_live_session(const std::string& db_file, const Json& fields, int64_t now_ms) {
  RecordValues values = record_values(fields);
  static_cast<LoggedDetails&>(values) = logged_now(now_ms, LOGGED_TIMER);
  Connection conn = get_conn(db_file);
  lock_for_change(conn);
  if (!read_setting(conn, setting_key::LIVE_SESSION)) throw ValidationError(NONE_RUNNING);
  insert_entered_record(conn, values);
  remove_setting(conn, setting_key::LIVE_SESSION);
  conn.commit();
}

void discard_live_session(const std::string& db_file) {
  Connection conn = get_conn(db_file);
  lock_for_change(conn);
  if (!read_setting(conn, setting_key::LIVE_SESSION)) throw ValidationError(NONE_RUNNING);
  remove_setting(conn, setting_key::LIVE_SESSION);
  conn.commit();
}

}  // namespace varnio
