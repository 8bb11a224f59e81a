#pragma once
// The four optional details of a session record beside its amounts: the game
// played, the time of day it started, what it cost beside the table and a
// note. Each is null when not given.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "store/field_rules.hpp"
#include "store/record_fields.hpp"

namespace varnio {

struct SessionDetails {
  std::optional<std::string> game;        // trimmed, 1 to MAX_GAME_CHARACTERS characters
  std::optional<std::string> start_time;  // "HH:MM", 24-hour clock
  std::optional<double> expenses;         // >= 0
  std::optional<std::string> notes;       // as written, up to MAX_NOTES_CHARACTERS characters
};

// "H:MM" or "HH:MM" (white space around allowed) for a real time of day, as
// "HH:MM"; nothing for anything else.
std::optional<std::string> read_start_time(std::string_view text);

// What the start time's refusal says after the field's label.
inline constexpr const char* START_TIME_FORM = "must be a time of day written as HH:MM, from 00:00 to 23:59.";

// Minutes after midnight (0 to 1439) as "HH:MM".
std::string clock_time(int minutes);

// Each reader takes a member's value and answers the stored form; a value
// not given (field_given) is null. A given value must follow the field's
// rule or the reader throws ValidationError naming the field.
std::optional<std::string> read_game(const Json& value);
std::optional<std::string> read_start_time_value(const Json& value);
std::optional<double> read_expenses(const Json& value);
std::optional<std::string> read_notes(const Json& value);

// The four members of a field object (absent members are not given).
SessionDetails read_session_details(const Json& fields);

}  // namespace varnio
