#pragma once
// Which session type a game-type text from another program stands for.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnio {

// "Cash" for the usual names of cash games ("Cash Game", "Ring", "Live Cash"),
// "Tournament" for tournaments ("MTT", "SNG", "Tourney"), compared by their
// letters and digits in lower case; nothing for any other text.
std::optional<std::string> usual_type_for(std::string_view value);

// A game's name that says it was a tournament: a word such as "Tournament",
// "MTT", "SNG" or "Freeroll" in it ("NLH MTT", "PLO Tournament").
bool names_a_tournament(std::string_view value);

// A value map as the user edits it: texts as written, each with "Cash",
// "Tournament" or "" (rows with that value are skipped).
class TypeMap {
 public:
  void set(const std::string& value, const std::string& type);
  // The entries as given, in their order.
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
  // The map's own entry for `value` (compared like usual_type_for), else the
  // usual type, else nothing. An entry of "" gives "".
  std::optional<std::string> type_for(std::string_view value) const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
  std::vector<std::pair<std::string, std::string>> by_key_;  // normalised value, type
};

}  // namespace varnio
