#pragma once
// The details of how a session was played that came after the first record
// details: the rest of the stakes beside the big blind, a tournament's place
// and bullets, and the player's own tags. Each is null when not given.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"

namespace varnio {

constexpr size_t MAX_TAG_CHARACTERS = 30;
constexpr size_t MAX_TAGS = 10;
// Between the tags of the stored text; a tag never holds a comma.
inline constexpr std::string_view TAG_SEPARATOR = ", ";

struct PlayDetails {
  std::optional<double> small_blind;       // >= 0, at most the big blind when both are known
  std::optional<double> straddle;          // >= 0, at least the big blind when both are known
  std::optional<int64_t> finish_position;  // >= 1, at most the field size when both are known
  std::optional<int64_t> entries;          // bullets: 1 + re-entries, >= 1
  std::optional<int64_t> addons;           // >= 0
  std::optional<double> bounties;          // part of the cash-out won from bounties, 0 to the cash-out
  std::optional<std::string> tags;         // the canonical text of the tag set (read_tags)
};

// What the rules of the details compare with: the record's own amounts.
struct PlayContext {
  double cash_out = 0;
  std::optional<double> big_blind;
  std::optional<int64_t> field_size;
};

// The tags of a value: a list of texts, or one text with the tags separated
// by commas or semicolons. Each tag is trimmed; empty ones are dropped and
// repeated ones kept once. Answers the set sorted by its UTF-8 bytes, so one
// set has one stored form. Throws ValidationError when a tag is longer than
// MAX_TAG_CHARACTERS, holds a control character (a line break, a tab), or
// when there are more than MAX_TAGS.
std::vector<std::string> read_tag_list(const Json& value);
// The stored form: the tags of read_tag_list joined by TAG_SEPARATOR, or
// nothing for no tags.
std::optional<std::string> read_tags(const Json& value);
// The tags of a stored text, in their stored order.
std::vector<std::string> split_tags(std::string_view stored);

// The members of a field object (absent members are not given; amounts and
// counts are given as hours are, see is_given). Throws ValidationError with
// a message that names the field when a given value breaks its rule.
PlayDetails read_play_details(const Json& fields, const PlayContext& context);

}  // namespace varnio
