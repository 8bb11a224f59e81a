#include "transfer/readers/number_styles.hpp"

#include <string>

#include "base/values.hpp"

namespace varnio {

namespace {

// The text without white space (ASCII and the no-break spaces) and currency
// signs; a Unicode minus becomes '-'.
std::string without_decoration(std::string_view text) {
  static const std::string_view dropped[] = {
      "\xC2\xA0",      // no-break space
      "\xE2\x80\xAF",  // narrow no-break space
      "\xE2\x80\x89",  // thin space
      "\xE2\x82\xAC",  // €
      "\xC2\xA3",      // £
      "\xC2\xA5",      // ¥
      "\xE2\x82\xB9",  // ₹
      "\xE2\x82\xBD",  // ₽
  };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '$') {
      ++i;
      continue;
    }
    if (text.substr(i, 3) == "\xE2\x88\x92") {  // − (minus sign)
      out += '-';
      i += 3;
      continue;
    }
    bool skipped = false;
    for (std::string_view d : dropped) {
      if (text.substr(i, d.size()) == d) {
        i += d.size();
        skipped = true;
        break;
      }
    }
    if (!skipped) out += text[i++];
  }
  return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<NumberStyle> number_style_named(std::string_view name) {
  if (name == "1,234.56") return NumberStyle::DecimalPoint;
  if (name == "1.234,56") return NumberStyle::DecimalComma;
  return std::nullopt;
}

const char* number_style_name(NumberStyle style) {
  return style == NumberStyle::DecimalComma ? "1.234,56" : "1,234.56";
}

std::optional<double> read_amount(std::string_view text, NumberStyle style) {
  std::string s = without_decoration(text);
  bool negative = false;
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    negative = true;
    s = s.substr(1, s.size() - 2);
  }
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    if (s.front() == '-') negative = !negative;
    s.erase(0, 1);
  }
  const char group = style == NumberStyle::DecimalComma ? '.' : ',';
  const char decimal = style == NumberStyle::DecimalComma ? ',' : '.';
  // Integer digits, grouped by three when grouped at all, then the fraction.
  std::string plain;
  size_t i = 0, run = 0, groups = 0;
  for (; i < s.size() && s[i] != decimal; ++i) {
    if (is_digit(s[i])) {
      plain += s[i];
      ++run;
    } else if (s[i] == group) {
      if (run == 0 || (groups == 0 && run > 3) || (groups > 0 && run != 3)) return std::nullopt;
      ++groups;
      run = 0;
    } else {
      return std::nullopt;
    }
  }
  if (groups > 0 && run != 3) return std::nullopt;
  if (i < s.size()) {  // the decimal separator
    plain += '.';
    for (++i; i < s.size(); ++i) {
      if (!is_digit(s[i])) return std::nullopt;
      plain += s[i];
    }
  }
  auto value = parse_decimal(plain);
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

NumberStyle guess_number_style(const std::vector<std::string_view>& values) {
  size_t point_votes = 0, comma_votes = 0;
  for (std::string_view value : values) {
    std::string s = without_decoration(value);
    size_t last_point = s.rfind('.'), last_comma = s.rfind(',');
    if (last_point != std::string::npos && last_comma != std::string::npos) {
      ++(last_point > last_comma ? point_votes : comma_votes);
      continue;
    }
    size_t last = last_point != std::string::npos ? last_point : last_comma;
    if (last == std::string::npos) continue;
    size_t digits_after = 0;
    while (last + 1 + digits_after < s.size() && is_digit(s[last + 1 + digits_after])) ++digits_after;
    if (digits_after == 3) continue;  // "1,234" or "1.234": either style
    ++(last == last_point ? point_votes : comma_votes);
  }
  return comma_votes > point_votes ? NumberStyle::DecimalComma : NumberStyle::DecimalPoint;
}

namespace {

NumberStyle other_style(NumberStyle style) {
  return style == NumberStyle::DecimalPoint ? NumberStyle::DecimalComma : NumberStyle::DecimalPoint;
}

// How many digits follow the last `separator` of the text, when it has one.
std::optional<size_t> digits_after_last(const std::string& s, char separator) {
  size_t at = s.rfind(separator);
  if (at == std::string::npos) return std::nullopt;
  size_t digits = 0;
  while (at + 1 + digits < s.size() && is_digit(s[at + 1 + digits])) ++digits;
  return digits;
}

// "12000" as the style groups it: "12,000" or "12.000"; a sign and a
// fraction kept.
std::string grouped(std::string_view digits, std::string_view fraction, bool negative, NumberStyle style) {
  const char group = style == NumberStyle::DecimalComma ? '.' : ',';
  const char decimal = style == NumberStyle::DecimalComma ? ',' : '.';
  std::string out(digits);
  for (size_t at = out.size(); at > 3; at -= 3) out.insert(at - 3, 1, group);
  if (!fraction.empty()) out += decimal + std::string(fraction);
  return negative ? "-" + out : out;
}

}  // namespace

EnteredAmount read_entered_amount(std::string_view text, NumberStyle player_style) {
  EnteredAmount read;
  if (trim(text).empty()) {
    read.outcome = EnteredAmount::Empty;
    return read;
  }
  const NumberStyle other = other_style(player_style);
  std::optional<double> mine = read_amount(text, player_style);
  if (!mine && player_style == NumberStyle::DecimalPoint) mine = parse_decimal(text);  // "5e2", ".5"
  std::optional<double> theirs = read_amount(text, other);
  if (!theirs && other == NumberStyle::DecimalPoint) theirs = parse_decimal(text);
  if (mine && theirs && *mine != *theirs) {
    read.outcome = EnteredAmount::Ambiguous;
    read.amount = mine;
    read.other = theirs;
    return read;
  }
  if (mine) {
    read.outcome = EnteredAmount::Plain;
    read.amount = mine;
    return read;
  }
  if (!theirs) return read;  // Unreadable
  // Only the other style reads it: with the player's group separator as its
  // decimal one. Cents ("12,50") are money; more digits ("1,2000") are
  // digits grouped wrongly.
  const std::string s = without_decoration(text);
  const char my_group = player_style == NumberStyle::DecimalComma ? '.' : ',';
  std::optional<size_t> after = digits_after_last(s, my_group);
  if (!after || *after <= 2) {
    read.outcome = EnteredAmount::OtherStyle;
    read.amount = theirs;
    return read;
  }
  read.outcome = EnteredAmount::BadGrouping;
  std::string digits, fraction;
  const char my_decimal = player_style == NumberStyle::DecimalComma ? ',' : '.';
  bool in_fraction = false;
  for (char c : s) {
    if (c == my_decimal) in_fraction = true;
    else if (is_digit(c)) (in_fraction ? fraction : digits) += c;
  }
  size_t lead = digits.find_first_not_of('0');
  digits = lead == std::string::npos ? "0" : digits.substr(lead);
  read.suggestion = grouped(digits, fraction, *theirs < 0, player_style);
  return read;
}

}  // namespace varnio
