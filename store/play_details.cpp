/*
 * Reads a session's optional play details from a field object into one struct, throwing at the
 * first value that breaks a rule. Amounts and counts go through the shared field readers, and some
 * are then held against the big blind, field size or cash-out the caller supplies. Tags are cut,
 * trimmed, checked, sorted and freed of duplicates before they are joined into one stored text,
 * which split_tags takes apart again.
 */
#include "store/play_details.hpp"

#include <algorithm>

#include "base/errors.hpp"
#include "base/values.hpp"
#include "store/field_rules.hpp"
#include "store/record_fields.hpp"

namespace varnio {

namespace {

// C0 controls, DEL and the C1 controls (UTF-8 C2 80 to C2 9F): a tag is one
// short label on one line.
bool holds_control(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // C2 alone is no control: C2 A0, a no-break space, passes. The length test keeps a C2 in last
    // place from reading past the end.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
        static_cast<unsigned char>(text[i + 1]) >= 0x80)
      return true;
  }
  return false;
}

[[noreturn]] void refuse_tags(const char* code, const std::string& message) {
  throw ValidationError(message, RECORD_FIELDS[FIELD_TAGS].name, code);
}

void add_tags_of_text(std::string_view text, std::vector<std::string>& tags) {
  size_t begin = 0;
  // k runs one past the last character, so the end of the text closes the last tag as a comma
  // would: "a, b;;c" gives a, b and c, the empty piece between the semicolons being dropped.
  for (size_t k = 0; k <= text.size(); ++k) {
    if (k < text.size() && text[k] != ',' && text[k] != ';') continue;
    std::string_view tag = trim(text.substr(begin, k - begin));
    begin = k + 1;
    if (tag.empty()) continue;
    if (holds_control(tag))
      refuse_tags(error_code::CONTROL_CHARACTER, "A tag must not hold line breaks, tabs or other control characters.");
    if (character_count(tag) > MAX_TAG_CHARACTERS)
      refuse_tags(error_code::TOO_LONG, "A tag must be at most " + count_text(MAX_TAG_CHARACTERS) + " characters.");
    tags.emplace_back(tag);
  }
}

// An amount not given stays apart from a given 0, which lets the rules between fields skip it.
std::optional<double> optional_amount(const Json& fields, RecordFieldIndex index) {
  const RecordField& field = RECORD_FIELDS[index];
  const Json& value = field_member(fields, field);
  if (!field_given(field, value)) return std::nullopt;
  return read_field_number(field, value);
}

std::optional<int64_t> optional_count(const Json& fields, RecordFieldIndex index) {
  const RecordField& field = RECORD_FIELDS[index];
  const Json& value = field_member(fields, field);
  if (!field_given(field, value)) return std::nullopt;
  return read_field_whole(field, value);
}

// A rule between two fields, refused as the first one's.
void require(bool holds, RecordFieldIndex index, const char* problem) {
  if (!holds) refuse_field(RECORD_FIELDS[index], error_code::CONFLICT, problem);
}

}  // namespace

std::vector<std::string> read_tag_list(const Json& value) {
  std::vector<std::string> tags;
  if (value.is_null()) return tags;
  if (value.is_string()) {
    add_tags_of_text(value.get_ref<const std::string&>(), tags);
  } else if (value.is_array()) {
    for (const Json& item : value) {
      if (!item.is_string()) refuse_field(RECORD_FIELDS[FIELD_TAGS], error_code::NOT_TEXT, "must be text.");
      const std::string& text = item.get_ref<const std::string&>();
      // One item is one tag: a comma inside it would split it once stored.
      if (text.find(',') != std::string::npos || text.find(';') != std::string::npos)
        refuse_tags(error_code::CONTROL_CHARACTER, "A tag must not hold a comma or a semicolon.");
      add_tags_of_text(text, tags);
    }
  } else {
    refuse_field(RECORD_FIELDS[FIELD_TAGS], error_code::NOT_TEXT, "must be text.");
  }
  // Sorting puts equal tags side by side, as unique needs, and gives one set of tags one order:
  // "b,a,b" and "a;b" both end as a, b. Comparison is exact, so "Live" and "live" remain two tags.
  std::sort(tags.begin(), tags.end());
  tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
  // Counted after duplicates are gone, so repeating a tag does not use up the limit.
  if (tags.size() > MAX_TAGS) refuse_tags(error_code::TOO_MANY, "A session has at most " + count_text(MAX_TAGS) + " tags.");
  return tags;
}

// Text with nothing but separators and blanks, like " , ", stores no value rather than an empty
// text.
std::optional<std::string> read_tags(const Json& value) {
  std::vector<std::string> tags = read_tag_list(value);
  if (tags.empty()) return std::nullopt;
  std::string stored;
  for (const std::string& tag : tags) stored += (stored.empty() ? "" : std::string(TAG_SEPARATOR)) + tag;
  return stored;
}

// Cutting at commas is enough, since no tag from read_tag_list holds a semicolon. Nothing is
// refused here; an overlong tag comes back as stored.
std::vector<std::string> split_tags(std::string_view stored) {
  std::vector<std::string> tags;
  size_t begin = 0;
  for (size_t k = 0; k <= stored.size(); ++k) {
    if (k < stored.size() && stored[k] != ',') continue;
    std::string_view tag = trim(stored.substr(begin, k - begin));
    if (!tag.empty()) tags.emplace_back(tag);
    begin = k + 1;
  }
  return tags;
}

PlayDetails read_play_details(const Json& fields, const PlayContext& context) {
  PlayDetails d;
  d.small_blind = optional_amount(fields, FIELD_SMALL_BLIND);
  // The rule applies only when both blinds are known: against a big blind of 2, a small blind of 2
  // passes and 3 is refused.
  require(!d.small_blind || !context.big_blind || *d.small_blind <= *context.big_blind, FIELD_SMALL_BLIND,
          "must not be more than the big blind.");
  d.straddle = optional_amount(fields, FIELD_STRADDLE);
  require(!d.straddle || !context.big_blind || *d.straddle >= *context.big_blind, FIELD_STRADDLE,
          "must not be less than the big blind.");
  d.finish_position = optional_count(fields, FIELD_FINISH_POSITION);
  require(!d.finish_position || !context.field_size || *d.finish_position <= *context.field_size,
          FIELD_FINISH_POSITION, "must not be more than the field size.");
  d.entries = optional_count(fields, FIELD_ENTRIES);
  d.addons = optional_count(fields, FIELD_ADDONS);
  d.bounties = optional_amount(fields, FIELD_BOUNTIES);
  // The cash-out is compared without a test for its presence, so at a cash-out of 0 bounties above
  // 0 are refused.
  require(!d.bounties || *d.bounties <= context.cash_out, FIELD_BOUNTIES, "must not be more than the cash-out.");
  if (fields.is_object())
    if (auto tags = fields.find("tags"); tags != fields.end()) d.tags = read_tags(*tags);
  return d;
}

}  // namespace varnio
