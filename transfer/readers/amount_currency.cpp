#include "transfer/readers/amount_currency.hpp"

#include "base/currencies.hpp"

namespace varnio {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// What stands around a currency without being part of it: white space (the
// no-break spaces too), signs and the parentheses of a negative amount.
std::string without_marks(std::string_view text) {
  static const std::string_view marks[] = {"\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89", "\xE2\x88\x92"};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '-' || c == '+' || c == '(' || c == ')') {
      ++i;
      continue;
    }
    bool mark = false;
    for (std::string_view m : marks)
      if (text.substr(i, m.size()) == m) {
        i += m.size();
        mark = true;
        break;
      }
    if (!mark) out += text[i++];
  }
  return out;
}

}  // namespace

AmountCurrency currency_of_amount(std::string_view text) {
  AmountCurrency read;
  read.number = std::string(text);
  size_t first = 0, last = text.size();
  while (first < text.size() && !is_digit(text[first])) ++first;
  if (first == text.size()) return read;  // no digits: not an amount the caller can read anyway
  while (last > first && !is_digit(text[last - 1])) --last;
  // The separators of the number are its own, before and after its digits
  // (".5", "5."), not the currency's.
  auto edge = [](std::string_view part, bool leading) {
    while (!part.empty() && (leading ? part.back() : part.front()) == '.') part = leading ? part.substr(0, part.size() - 1) : part.substr(1);
    return part;
  };
  const std::string_view before = edge(text.substr(0, first), true), after = edge(text.substr(last), false);
  const std::string before_word = without_marks(before), after_word = without_marks(after);
  if (!before_word.empty() && !after_word.empty()) {
    read.kind = AmountCurrency::Unread;
    return read;
  }
  const bool leading = !before_word.empty();
  const std::string& word = leading ? before_word : after_word;
  if (word.empty()) return read;
  // The word must stand in one piece where it was written, so that taking it
  // out leaves the amount's own signs and spaces.
  const std::string_view part = leading ? before : after;
  const size_t at = part.find(word);
  if (at == std::string_view::npos) {
    read.kind = AmountCurrency::Unread;
    return read;
  }
  if (word == "$") {
    read.kind = AmountCurrency::BareDollar;
  } else if (std::optional<std::string> code = currency_code_of(word)) {
    read.kind = AmountCurrency::Code;
    read.code = *code;
  } else {
    read.kind = AmountCurrency::Unread;
    return read;
  }
  const size_t part_at = leading ? static_cast<size_t>(before.data() - text.data()) : static_cast<size_t>(after.data() - text.data());
  read.number = std::string(text.substr(0, part_at + at)) + std::string(text.substr(part_at + at + word.size()));
  return read;
}

}  // namespace varnio
