#include "store/session_details.hpp"

#include "base/errors.hpp"
#include "base/values.hpp"

namespace varnio {

namespace {

bool not_given(const Json& value) {
  return value.is_null() || (value.is_string() && trim(value.get_ref<const std::string&>()).empty());
}

const std::string& text_or_fail(const Json& value, const char* what) {
  if (!value.is_string()) throw ValidationError(std::string(what) + " must be text.");
  return value.get_ref<const std::string&>();
}

}  // namespace

size_t character_count(std::string_view text) {
  size_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

std::string clock_time(int minutes) {
  int hour = minutes / 60 % 24, minute = minutes % 60;
  return {static_cast<char>('0' + hour / 10), static_cast<char>('0' + hour % 10), ':',
          static_cast<char>('0' + minute / 10), static_cast<char>('0' + minute % 10)};
}

std::optional<std::string> read_start_time(std::string_view text) {
  std::string_view s = trim(text);
  size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon < 1 || colon > 2 || s.size() != colon + 3) return std::nullopt;
  for (size_t i = 0; i < s.size(); ++i)
    if (i != colon && (s[i] < '0' || s[i] > '9')) return std::nullopt;
  int hour = 0;
  for (size_t i = 0; i < colon; ++i) hour = hour * 10 + (s[i] - '0');
  int minute = (s[colon + 1] - '0') * 10 + (s[colon + 2] - '0');
  if (hour > 23 || minute > 59) return std::nullopt;
  return clock_time(hour * 60 + minute);
}

std::optional<std::string> read_game(const Json& value) {
  if (not_given(value)) return std::nullopt;
  std::string game(trim(text_or_fail(value, "Game")));
  if (character_count(game) > MAX_GAME_CHARACTERS)
    throw ValidationError("Game must be at most " + std::to_string(MAX_GAME_CHARACTERS) + " characters.");
  return game;
}

std::optional<std::string> read_start_time_value(const Json& value) {
  if (not_given(value)) return std::nullopt;
  auto time = value.is_string() ? read_start_time(value.get_ref<const std::string&>()) : std::nullopt;
  if (!time) throw ValidationError("Start time must be a time of day written as HH:MM, from 00:00 to 23:59.");
  return time;
}

std::optional<double> read_expenses(const Json& value) {
  // The rule of the other optional amounts: a number 0 is "not given", text "0" is zero.
  if (!is_given(value)) return std::nullopt;
  double expenses = read_number(value, "Expenses");
  if (expenses < 0) throw ValidationError("Expenses must not be negative.");
  return expenses + 0.0;  // -0 is stored as 0
}

std::optional<std::string> read_notes(const Json& value) {
  if (not_given(value)) return std::nullopt;
  const std::string& notes = text_or_fail(value, "Notes");
  if (character_count(notes) > MAX_NOTES_CHARACTERS)
    throw ValidationError("Notes must be at most 10,000 characters.");
  return notes;
}

SessionDetails read_session_details(const Json& fields) {
  SessionDetails details;
  details.game = read_game(member_or_null(fields, "game"));
  details.start_time = read_start_time_value(member_or_null(fields, "start_time"));
  details.expenses = read_expenses(member_or_null(fields, "expenses"));
  details.notes = read_notes(member_or_null(fields, "notes"));
  return details;
}

}  // namespace varnio
