#pragma once
// The reading rule of one record field, made from its row in RECORD_FIELDS:
// when a value counts as given, its JSON form, its length and its least
// value, each refusal worded once and carrying the field and a stable code
// (base/errors.hpp). Every way into the log reads records through these:
// the page's writes, the live timer's save, the three imports and pulled
// rows (store/records.hpp record_values).
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "store/record_fields.hpp"

namespace varnio {

// Characters of UTF-8 text as a person counts them: continuation bytes are
// not counted.
size_t character_count(std::string_view text);

// A count as messages write it: "40", "10,000".
std::string count_text(size_t count);

// Throws ValidationError("<label> <problem>") naming the field and `code`.
[[noreturn]] void refuse_field(const RecordField& field, const char* code, const std::string& problem);

// The member of `fields` named like the field, null when absent.
const Json& field_member(const Json& fields, const RecordField& field);

// Whether a value counts as given: null is not, nor an empty text (for a
// text field, one of white space only). Everything else is, 0 included: a
// number 0 is stored as 0, as the text "0" is.
bool field_given(const RecordField& field, const Json& value);

// The text of a text field's value, as it is or with white space trimmed
// from both ends: it must be text, hold no U+0000 and be at most the field's
// length. Throws ValidationError.
enum class Trim { No, Yes };
std::string read_field_text(const RecordField& field, const Json& value, Trim trim_it = Trim::No);
// Why a text cannot be stored in a field, or nothing: U+0000 can never reach
// the server, so no text holds it.
void check_field_text(const RecordField& field, std::string_view text);

// A number field's value: a finite JSON number or a text holding a decimal
// number, at least the field's least value. -0 is read as 0.
double read_field_number(const RecordField& field, const Json& value);
// A whole-number field's value: a JSON number (cut toward zero) or a text
// of digits, at least the field's least value.
int64_t read_field_whole(const RecordField& field, const Json& value);

// A currency field's value: text that is, white space around left aside, a
// code of the currency table ("EUR"; base/currencies.hpp). Throws
// ValidationError naming the field (not_text, unknown_currency).
std::string read_field_currency(const RecordField& field, const Json& value);

// The fields as the page builds its form and the mapped import's choices
// from them, in table order: [{"name", "label", "form": "text" | "number" |
// "whole", "required", "max_characters" (null: no limit), "least" (null:
// none), "amount", "mapped" (offered by the mapped import)}].
Json get_record_fields();

}  // namespace varnio
