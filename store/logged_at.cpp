/*
 * Checks, reads and makes the pair that tells when and how a record was first written, and builds
 * the assignment that keeps a set-once field through an update. Reading takes each field on its
 * own: one not given stays empty, a given one must have its exact form or the read throws. The
 * pair made from the clock does not pass through those checks.
 */
#include "store/logged_at.hpp"

#include "base/calendar.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"
#include "store/field_rules.hpp"

namespace varnio {

namespace {
// Neither this nor number_at tests its bounds, so the length must be checked before either is
// called.
bool digits(std::string_view text, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}
int number_at(std::string_view text, size_t from, size_t count) {
  int value = 0;
  for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}
}  // namespace

bool is_logged_at_form(std::string_view t) {
  // 0123456789012345678901234
  // 2027-01-05T21:40:00.000Z
  if (t.size() != LOGGED_AT_CHARACTERS) return false;
  if (t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != '.' || t[23] != 'Z')
    return false;
  if (!digits(t, 0, 4) || !digits(t, 5, 2) || !digits(t, 8, 2) || !digits(t, 11, 2) || !digits(t, 14, 2) ||
      !digits(t, 17, 2) || !digits(t, 20, 3))
    return false;
  if (!is_date_form(t.substr(0, 10))) return false;
  // Hours end at 23 and seconds at 59, so a leap second written 23:59:60 is refused.
  return number_at(t, 11, 2) < 24 && number_at(t, 14, 2) < 60 && number_at(t, 17, 2) < 60;
}

LoggedDetails read_logged_details(const Json& fields) {
  LoggedDetails details;
  const RecordField& at = RECORD_FIELDS[FIELD_LOGGED_AT];
  const RecordField& how = RECORD_FIELDS[FIELD_LOGGED_HOW];
  if (const Json& value = field_member(fields, at); field_given(at, value)) {
    std::string text = read_field_text(at, value);
    if (!is_logged_at_form(text))
      refuse_field(at, error_code::BAD_TIME, "must be an instant written as YYYY-MM-DDTHH:MM:SS.mmmZ.");
    details.logged_at = std::move(text);
  }
  if (const Json& value = field_member(fields, how); field_given(how, value)) {
    std::string text = read_field_text(how, value);
    if (text != LOGGED_ENTERED && text != LOGGED_TIMER && text != LOGGED_IMPORTED)
      refuse_field(how, error_code::NOT_TEXT, "must be entered, timer or imported.");
    details.logged_how = std::move(text);
  }
  return details;
}

LoggedDetails logged_now(int64_t now_ms, const char* how) { return {iso_of_ms(now_ms), std::string(how)}; }

// Both forms hold one placeholder, so the number and order of bound values do not depend on
// set_once.
std::string assignment_of(const RecordField& field) {
  std::string name = field.name;
  return field.set_once ? name + "=COALESCE(" + name + ",?)" : name + "=?";
}

}  // namespace varnio
