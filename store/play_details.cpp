#include "store/play_details.hpp"

#include <algorithm>

#include "base/errors.hpp"
#include "base/values.hpp"
#include "store/session_details.hpp"

namespace varnio {

namespace {

// C0 controls, DEL and the C1 controls (UTF-8 C2 80 to C2 9F): a tag is one
// short label on one line.
bool holds_control(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
        static_cast<unsigned char>(text[i + 1]) >= 0x80)
      return true;
  }
  return false;
}

void add_tags_of_text(std::string_view text, std::vector<std::string>& tags) {
  size_t begin = 0;
  for (size_t k = 0; k <= text.size(); ++k) {
    if (k < text.size() && text[k] != ',' && text[k] != ';') continue;
    std::string_view tag = trim(text.substr(begin, k - begin));
    begin = k + 1;
    if (tag.empty()) continue;
    if (holds_control(tag)) throw ValidationError("A tag must not hold line breaks, tabs or other control characters.");
    if (character_count(tag) > MAX_TAG_CHARACTERS)
      throw ValidationError("A tag must be at most " + std::to_string(MAX_TAG_CHARACTERS) + " characters.");
    tags.emplace_back(tag);
  }
}

std::optional<double> optional_amount(const Json& fields, const char* member, const char* what) {
  if (!is_given(fields, member)) return std::nullopt;
  double value = read_number(fields.at(member), what);
  if (value < 0) throw ValidationError(std::string(what) + " must not be negative.");
  return value + 0.0;  // -0 is stored as 0
}

std::optional<int64_t> optional_count(const Json& fields, const char* member, const char* what, int64_t least) {
  if (!is_given(fields, member)) return std::nullopt;
  int64_t value = read_integer(fields.at(member), what);
  if (value < least) throw ValidationError(std::string(what) + " must be " + std::to_string(least) + " or more.");
  return value;
}

}  // namespace

std::vector<std::string> read_tag_list(const Json& value) {
  std::vector<std::string> tags;
  if (value.is_null()) return tags;
  if (value.is_string()) {
    add_tags_of_text(value.get_ref<const std::string&>(), tags);
  } else if (value.is_array()) {
    for (const Json& item : value) {
      if (!item.is_string()) throw ValidationError("Tags must be text.");
      const std::string& text = item.get_ref<const std::string&>();
      // One item is one tag: a comma inside it would split it once stored.
      if (text.find(',') != std::string::npos || text.find(';') != std::string::npos)
        throw ValidationError("A tag must not hold a comma or a semicolon.");
      add_tags_of_text(text, tags);
    }
  } else {
    throw ValidationError("Tags must be text.");
  }
  std::sort(tags.begin(), tags.end());
  tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
  if (tags.size() > MAX_TAGS) throw ValidationError("A session has at most " + std::to_string(MAX_TAGS) + " tags.");
  return tags;
}

std::optional<std::string> read_tags(const Json& value) {
  std::vector<std::string> tags = read_tag_list(value);
  if (tags.empty()) return std::nullopt;
  std::string stored;
  for (const std::string& tag : tags) stored += (stored.empty() ? "" : std::string(TAG_SEPARATOR)) + tag;
  return stored;
}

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
  d.small_blind = optional_amount(fields, "small_blind", "Small blind");
  if (d.small_blind && context.big_blind && *d.small_blind > *context.big_blind)
    throw ValidationError("Small blind must not be more than the big blind.");
  d.straddle = optional_amount(fields, "straddle", "Straddle");
  if (d.straddle && context.big_blind && *d.straddle < *context.big_blind)
    throw ValidationError("Straddle must not be less than the big blind.");
  d.finish_position = optional_count(fields, "finish_position", "Finish position", 1);
  if (d.finish_position && context.field_size && *d.finish_position > *context.field_size)
    throw ValidationError("Finish position must not be more than the field size.");
  d.entries = optional_count(fields, "entries", "Entries", 1);
  d.addons = optional_count(fields, "addons", "Add-ons", 0);
  d.bounties = optional_amount(fields, "bounties", "Bounties");
  if (d.bounties && *d.bounties > context.cash_out)
    throw ValidationError("Bounties must not be more than the cash-out.");
  auto tags = fields.find("tags");
  if (tags != fields.end()) d.tags = read_tags(*tags);
  return d;
}

}  // namespace varnio
