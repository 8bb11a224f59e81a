#include "transfer/readers/type_values.hpp"

#include "transfer/readers/name_key.hpp"

#include <cctype>

namespace varnio {

std::optional<std::string> usual_type_for(std::string_view value) {
  static const char* const cash[] = {"cash", "cashgame", "cashgames", "ring", "ringgame", "livecash", "onlinecash"};
  static const char* const tournament[] = {"tournament", "tournaments", "tourney", "mtt", "sng", "sitandgo",
                                           "sitngo", "sitgo", "livetournament", "livemtt", "onlinemtt", "onlinetournament"};
  const std::string key = name_key(value);
  for (const char* name : cash)
    if (key == name) return std::string("Cash");
  for (const char* name : tournament)
    if (key == name) return std::string("Tournament");
  return std::nullopt;
}

bool names_a_tournament(std::string_view value) {
  static const char* const words[] = {"tournament", "tournaments", "tourney", "mtt", "sng", "freeroll", "satellite"};
  std::string word;
  auto said = [&] {
    for (const char* w : words)
      if (word == w) return true;
    return word.find("tournament") != std::string::npos;  // "NLHTournament"
  };
  for (size_t i = 0; i <= value.size(); ++i) {
    unsigned char c = i < value.size() ? static_cast<unsigned char>(value[i]) : ' ';
    if (std::isalnum(c)) {
      word += static_cast<char>(std::tolower(c));
      continue;
    }
    if (!word.empty() && said()) return true;
    word.clear();
  }
  return false;
}

void TypeMap::set(const std::string& value, const std::string& type) {
  entries_.emplace_back(value, type);
  std::string key = name_key(value);
  for (auto& entry : by_key_) {
    if (entry.first == key) {
      entry.second = type;
      return;
    }
  }
  by_key_.emplace_back(std::move(key), type);
}

std::optional<std::string> TypeMap::type_for(std::string_view value) const {
  if (!by_key_.empty()) {
    const std::string key = name_key(value);
    for (const auto& [k, type] : by_key_)
      if (k == key) return type;
  }
  return usual_type_for(value);
}

}  // namespace varnio
