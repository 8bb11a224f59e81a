#pragma once
#include <stdexcept>
#include <string>

namespace varnio {

// The stable codes a refusal of a value carries beside its words, so that the
// page can mark the field without reading the text. One code per kind of rule:
namespace error_code {
inline constexpr const char* REQUIRED = "required";                    // a field that must be given is not
inline constexpr const char* NOT_TEXT = "not_text";                    // a text field holds another kind of value
inline constexpr const char* NOT_A_NUMBER = "not_a_number";            // a number field that does not read as one
inline constexpr const char* NOT_WHOLE = "not_whole";                  // a whole-number field that does not read as one
inline constexpr const char* TOO_LONG = "too_long";                    // a text over its field's limit
inline constexpr const char* BELOW_MIN = "below_min";                  // a number under its field's least value
inline constexpr const char* OUT_OF_RANGE = "out_of_range";            // a number beyond what any amount may be
inline constexpr const char* BAD_DATE = "bad_date";                    // not a calendar date as YYYY-MM-DD
inline constexpr const char* BAD_TIME = "bad_time";                    // not a time of day as HH:MM
inline constexpr const char* CONTROL_CHARACTER = "control_character";  // U+0000 in a text, or a control in a tag
inline constexpr const char* TOO_MANY = "too_many";                    // more items than the field holds (tags)
inline constexpr const char* BAD_GROUPING = "bad_grouping";            // an amount's digits grouped other than by three
inline constexpr const char* CONFLICT = "conflict";                    // breaks a rule against another field
inline constexpr const char* WALLET_NOT_OPEN = "wallet_not_open";      // no live wallet, or an archived one
inline constexpr const char* UNKNOWN_CURRENCY = "unknown_currency";    // not a code of the currency table
inline constexpr const char* BASE_CURRENCY = "base_currency";          // a rate of the base currency itself (EUR)
inline constexpr const char* BAD_PIECE = "bad_piece";                  // a session's piece not written as deal:percent[:markup]
}  // namespace error_code

// Bad input from the page or a file: the message is shown to the user
// unchanged. A refusal of one field's value names the field (its member name)
// and the code of the rule it breaks; both are empty when not known.
class ValidationError : public std::runtime_error {
 public:
  explicit ValidationError(const std::string& message, std::string field = {}, std::string code = {})
      : std::runtime_error(message), field_(std::move(field)), code_(std::move(code)) {}
  const std::string& field() const { return field_; }
  const std::string& code() const { return code_; }

 private:
  std::string field_;
  std::string code_;
};

// A failure reported by the SQLite engine; the message is the engine's own.
class DbError : public std::runtime_error {
 public:
  DbError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace varnio
