#pragma once
// When and how a record was first written: `logged_at`, the instant as
// "YYYY-MM-DDTHH:MM:SS.mmmZ" (UTC), and `logged_how`, "entered" (the session
// dialog), "timer" (the live timer's save) or "imported". Both are set once,
// on the device that writes the record first, and kept by every edit, every
// pull and every push after it: the player's writes never set them, an edit
// keeps what the record holds (its SET list writes them as
// COALESCE(column, ?)), and the server's guard keeps a stored row's pair, so
// a pulled version brings back the pair it had. Records older than the
// fields hold null in both.
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "store/record_fields.hpp"

namespace varnio {

inline constexpr const char* LOGGED_ENTERED = "entered";
inline constexpr const char* LOGGED_TIMER = "timer";
inline constexpr const char* LOGGED_IMPORTED = "imported";

struct LoggedDetails {
  std::optional<std::string> logged_at;
  std::optional<std::string> logged_how;
};

// Whether a text is an instant as logged_at holds it (a real date and time).
bool is_logged_at_form(std::string_view text);

// The two fields of a record object as a pulled row or a copied database
// gives them: absent or null is not known. Throws ValidationError naming the
// field for a value of another form.
LoggedDetails read_logged_details(const Json& fields);

// The record is written now, `how`: the instant of `now_ms` and the way.
LoggedDetails logged_now(int64_t now_ms, const char* how);

// The assignment of a field in an UPDATE's SET list: "name=?", or for a
// field set once "name=COALESCE(name,?)", so that an update binding null
// keeps the stored value and one binding a value fills only an unknown one.
std::string assignment_of(const RecordField& field);

}  // namespace varnio
