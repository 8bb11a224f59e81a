/*
 * Turns the loose JSON members of a session into its four checked details. Each reader lets a
 * value that is not given pass as null and holds a given one to its field's rule, and
 * read_session_details runs them in turn. Start times are parsed to minutes and written back by
 * clock_time, so one time has one spelling.
 */
#include "store/session_details.hpp"

#include "base/errors.hpp"
#include "base/values.hpp"

namespace varnio {

std::string clock_time(int minutes) {
  // 545 gives 9 and 5, written "09:05"; 1440 wraps to "00:00". A negative count would give
  // characters that are not digits, so callers must pass 0 or more.
  int hour = minutes / 60 % 24, minute = minutes % 60;
  return {static_cast<char>('0' + hour / 10), static_cast<char>('0' + hour % 10), ':',
          static_cast<char>('0' + minute / 10), static_cast<char>('0' + minute % 10)};
}

std::optional<std::string> read_start_time(std::string_view text) {
  std::string_view s = trim(text);
  size_t colon = s.find(':');
  // One or two digits must stand before the colon and exactly two after it: "9:05" has its colon
  // at 1 and size 4, while "9:5" is refused.
  if (colon == std::string_view::npos || colon < 1 || colon > 2 || s.size() != colon + 3) return std::nullopt;
  // A second colon fails here too, and the arithmetic below can rely on digits alone.
  for (size_t i = 0; i < s.size(); ++i)
    if (i != colon && (s[i] < '0' || s[i] > '9')) return std::nullopt;
  int hour = 0;
  for (size_t i = 0; i < colon; ++i) hour = hour * 10 + (s[i] - '0');
  int minute = (s[colon + 1] - '0') * 10 + (s[colon + 2] - '0');
  if (hour > 23 || minute > 59) return std::nullopt;
  return clock_time(hour * 60 + minute);
}

std::optional<std::string> read_game(const Json& value) {
  const RecordField& field = RECORD_FIELDS[FIELD_GAME];
  if (!field_given(field, value)) return std::nullopt;
  return read_field_text(field, value, Trim::Yes);
}

std::optional<std::string> read_start_time_value(const Json& value) {
  const RecordField& field = RECORD_FIELDS[FIELD_START_TIME];
  if (!field_given(field, value)) return std::nullopt;
  // A value that is not a string ends in the same refusal as text that is no time of day.
  auto time = value.is_string() ? read_start_time(value.get_ref<const std::string&>()) : std::nullopt;
  if (!time)
    refuse_field(field, error_code::BAD_TIME, START_TIME_FORM);
  return time;
}

std::optional<double> read_expenses(const Json& value) {
  const RecordField& field = RECORD_FIELDS[FIELD_EXPENSES];
  if (!field_given(field, value)) return std::nullopt;
  return read_field_number(field, value);
}

std::optional<std::string> read_notes(const Json& value) {
  const RecordField& field = RECORD_FIELDS[FIELD_NOTES];
  if (!field_given(field, value)) return std::nullopt;
  return read_field_text(field, value);
}

SessionDetails read_session_details(const Json& fields) {
  // The first detail that breaks its rule throws, so later ones are not looked at and no partly
  // filled result gets out.
  SessionDetails details;
  details.game = read_game(field_member(fields, RECORD_FIELDS[FIELD_GAME]));
  details.start_time = read_start_time_value(field_member(fields, RECORD_FIELDS[FIELD_START_TIME]));
  details.expenses = read_expenses(field_member(fields, RECORD_FIELDS[FIELD_EXPENSES]));
  details.notes = read_notes(field_member(fields, RECORD_FIELDS[FIELD_NOTES]));
  return details;
}

}  // namespace varnio
