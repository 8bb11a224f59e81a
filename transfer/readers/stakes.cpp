#include "transfer/readers/stakes.hpp"

#include <cctype>
#include <string>
#include <vector>

#include "base/values.hpp"

namespace varnio {

namespace {

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::optional<double> big_blind_of_stakes(std::string_view text, NumberStyle style) {
  auto stakes = read_stakes(text, style);
  return stakes ? std::optional<double>(stakes->big_blind) : std::nullopt;
}

std::optional<Stakes> read_stakes(std::string_view text, NumberStyle style) {
  std::string_view s = trim(text);
  if (s.empty()) return std::nullopt;
  // Game letters in front: "NL200", "PLO 100", "NLH 1/2".
  std::string prefix;
  size_t i = 0;
  while (i < s.size() && is_letter(s[i])) prefix += static_cast<char>(std::toupper(static_cast<unsigned char>(s[i++])));
  std::string_view rest = trim(s.substr(i));
  // Game letters behind: "1/2 NLH".
  size_t letters = rest.size();
  while (letters > 0 && is_letter(rest[letters - 1])) --letters;
  std::string_view amounts = trim(rest.substr(0, letters));
  if (amounts.empty()) return std::nullopt;

  std::vector<std::string_view> parts;
  size_t begin = 0;
  for (size_t k = 0; k <= amounts.size(); ++k) {
    // '-' separates only after an amount: "-5" alone is not stakes.
    if (k == amounts.size() || amounts[k] == '/' || (amounts[k] == '-' && k > begin)) {
      parts.push_back(amounts.substr(begin, k - begin));
      begin = k + 1;
    }
  }
  std::vector<double> values;
  for (auto part : parts) {
    auto value = read_amount(part, style);
    if (!value || *value < 0) return std::nullopt;
    values.push_back(*value);
  }
  Stakes stakes;
  if (values.size() >= 2) {
    stakes.small_blind = values[0];
    stakes.big_blind = values[1];
    if (values.size() >= 3) stakes.straddle = values[2];
  } else {
    stakes.big_blind = prefix.empty() ? values[0] : values[0] / 100.0;
  }
  return stakes;
}

std::optional<GameAndStakes> split_game_and_stakes(std::string_view text, NumberStyle style) {
  std::vector<std::string_view> words;
  for (size_t at = 0; at < text.size();) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end;
  }
  for (size_t i = 0; i < words.size(); ++i) {
    std::string_view word = words[i];
    // Only amounts between slashes: a lone "$250" is a buy-in, "NL200" a level.
    if (word.find('/') == std::string_view::npos || is_letter(word.front()) || is_letter(word.back())) continue;
    auto stakes = read_stakes(word, style);
    if (!stakes || !stakes->small_blind) continue;
    GameAndStakes split{{}, *stakes};
    for (size_t k = 0; k < words.size(); ++k) {
      if (k == i) continue;
      if (!split.game.empty()) split.game += ' ';
      split.game += words[k];
    }
    if (split.game.empty()) return std::nullopt;
    return split;
  }
  return std::nullopt;
}

}  // namespace varnio
