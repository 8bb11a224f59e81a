#include "store/field_rules.hpp"

#include "base/currencies.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"

namespace varnio {

size_t character_count(std::string_view text) {
  size_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

std::string count_text(size_t count) {
  std::string digits = std::to_string(count);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

void refuse_field(const RecordField& field, const char* code, const std::string& problem) {
  throw ValidationError(std::string(field.label) + " " + problem, field.name, code);
}

const Json& field_member(const Json& fields, const RecordField& field) { return member_or_null(fields, field.name); }

bool field_given(const RecordField& field, const Json& value) {
  if (value.is_null()) return false;
  if (!value.is_string()) return true;
  const std::string& text = value.get_ref<const std::string&>();
  return json_form(field) == JsonForm::Text ? !trim(text).empty() : !text.empty();
}

void check_field_text(const RecordField& field, std::string_view text) {
  refuse_nul(text, field.label, field.name);
  if (field.max_characters && character_count(text) > field.max_characters)
    refuse_field(field, error_code::TOO_LONG, "must be at most " + count_text(field.max_characters) + " characters.");
}

std::string read_field_text(const RecordField& field, const Json& value, Trim trim_it) {
  if (!value.is_string()) refuse_field(field, error_code::NOT_TEXT, "must be text.");
  const std::string& text = value.get_ref<const std::string&>();
  std::string read(trim_it == Trim::Yes ? trim(text) : std::string_view(text));
  check_field_text(field, read);
  return read;
}

namespace {
template <class Number>
Number at_least(const RecordField& field, Number value) {
  if (field.least && value < *field.least) {
    if (*field.least == 0) refuse_field(field, error_code::BELOW_MIN, "must not be negative.");
    refuse_field(field, error_code::BELOW_MIN, "must be " + std::to_string(static_cast<int64_t>(*field.least)) + " or more.");
  }
  return value;
}
}  // namespace

double read_field_number(const RecordField& field, const Json& value) {
  double number = 0;
  try {
    number = read_number(value, field.label);
  } catch (const ValidationError& e) {
    throw ValidationError(e.what(), field.name, e.code());
  }
  return at_least(field, number) + 0.0;  // -0 is stored as 0
}

int64_t read_field_whole(const RecordField& field, const Json& value) {
  int64_t number = 0;
  try {
    number = read_integer(value, field.label);
  } catch (const ValidationError& e) {
    throw ValidationError(e.what(), field.name, e.code());
  }
  return at_least(field, number);
}

std::string read_field_currency(const RecordField& field, const Json& value) {
  if (!value.is_string()) refuse_field(field, error_code::NOT_TEXT, "must be text.");
  std::string code(trim(value.get_ref<const std::string&>()));
  refuse_nul(code, field.label, field.name);
  if (!find_currency(code))
    refuse_field(field, error_code::UNKNOWN_CURRENCY, "must be a currency code from the list, such as EUR or USD.");
  return code;
}

Json get_record_fields() {
  Json fields = Json::array();
  for (const RecordField& field : RECORD_FIELDS) {
    const JsonForm form = json_form(field);
    fields.push_back({{"name", field.name},
                      {"label", field.label},
                      {"form", form == JsonForm::Text ? "text" : form == JsonForm::Number ? "number" : "whole"},
                      {"required", field.required},
                      {"max_characters", field.max_characters ? Json(field.max_characters) : Json()},
                      {"least", field.least ? Json(*field.least) : Json()},
                      {"amount", field.amount},
                      {"mapped", offered_by_mapped_import(field)}});
  }
  return fields;
}

}  // namespace varnio
