#pragma once
// The four optional details of a session record beside its amounts: the game
// played, the time of day it started, what it cost beside the table and a
// note. Each is null when not given.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace varnio {

constexpr size_t MAX_GAME_CHARACTERS = 40;
constexpr size_t MAX_NOTES_CHARACTERS = 10000;

struct SessionDetails {
  std::optional<std::string> game;        // trimmed, 1 to 40 characters
  std::optional<std::string> start_time;  // "HH:MM", 24-hour clock
  std::optional<double> expenses;         // >= 0
  std::optional<std::string> notes;       // as written, up to 10,000 characters
};

// Characters of UTF-8 text as a person counts them: continuation bytes are
// not counted.
size_t character_count(std::string_view text);

// "H:MM" or "HH:MM" (white space around allowed) for a real time of day, as
// "HH:MM"; nothing for anything else.
std::optional<std::string> read_start_time(std::string_view text);

// Minutes after midnight (0 to 1439) as "HH:MM".
std::string clock_time(int minutes);

// Each reader takes a member's value and answers the stored form. For the
// texts, null, "" and text of white space only are "not given"; expenses are
// given as hours are (is_given). A given value must follow the field's rule
// or the reader throws ValidationError with a message that names the field.
std::optional<std::string> read_game(const Json& value);
std::optional<std::string> read_start_time_value(const Json& value);
std::optional<double> read_expenses(const Json& value);
std::optional<std::string> read_notes(const Json& value);

// The four members of a field object (absent members are not given).
SessionDetails read_session_details(const Json& fields);

}  // namespace varnio
