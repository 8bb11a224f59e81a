#include "base/values.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/calendar.hpp"
#include "base/errors.hpp"

namespace varnio {

bool is_given(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return false;
    case Json::value_t::boolean:
      return value.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return value.get<double>() != 0.0;
    case Json::value_t::string:
      return !value.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
      return !value.empty();
    default:
      return true;
  }
}

void refuse_nul(std::string_view text, const std::string& what, const std::string& field) {
  if (text.find('\0') != std::string_view::npos)
    throw ValidationError(what + " must not hold a NUL character (U+0000).", field, error_code::CONTROL_CHARACTER);
}

bool is_given(const Json& object, const char* key) {
  if (!object.is_object()) return false;
  auto it = object.find(key);
  return it != object.end() && is_given(*it);
}

static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && is_space(text[b])) ++b;
  while (e > b && is_space(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::string ascii_lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<double> parse_decimal(std::string_view text) {
  std::string_view s = trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  size_t body_start = i;
  size_t digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (is_digit(s[i])) {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  double value = 0;
  auto body = s.substr(body_start);
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as zero, as any decimal reader would give it; overflow does not read.
    if (std::strtod(std::string(body).c_str(), nullptr) == 0.0) value = 0.0;
    else return std::nullopt;
  } else if (ec != std::errc() || end != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::optional<int64_t> parse_integer(std::string_view text) {
  std::string_view s = trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string_view digits = s.substr(i);
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (!is_digit(c)) return std::nullopt;
  // Read with the sign so that INT64_MIN fits.
  std::string signed_digits = (negative ? "-" : "") + std::string(digits);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(signed_digits.data(), signed_digits.data() + signed_digits.size(), value);
  if (ec != std::errc() || end != signed_digits.data() + signed_digits.size()) return std::nullopt;
  return value;
}

bool within_amount_limit(double number) { return number >= -AMOUNT_LIMIT && number <= AMOUNT_LIMIT; }

double read_number(const Json& value, const std::string& what) {
  std::optional<double> number;
  if (value.is_number()) {
    if (std::isfinite(value.get<double>())) number = value.get<double>();
  } else if (value.is_string()) {
    number = parse_decimal(value.get_ref<const std::string&>());
  }
  if (!number) throw ValidationError(what + " must be a number.", {}, error_code::NOT_A_NUMBER);
  if (!within_amount_limit(*number))
    throw ValidationError(what + " must lie between -1,000,000,000,000 and 1,000,000,000,000.", {},
                          error_code::OUT_OF_RANGE);
  return *number;
}

int64_t read_integer(const Json& value, const std::string& what) {
  // Unsigned first: the JSON library counts unsigned values as integers too,
  // and reading one above INT64_MAX as signed would wrap it to a negative.
  if (value.is_number_unsigned()) {
    auto u = value.get<uint64_t>();
    if (u <= static_cast<uint64_t>(INT64_MAX)) return static_cast<int64_t>(u);
  } else if (value.is_number_integer()) {
    return value.get<int64_t>();
  } else if (value.is_number_float()) {
    // A whole number written with a point (2.0, as a script computes it)
    // counts; 1.5 is no whole number and is never cut to one.
    double number = value.get<double>();
    // 2^63 itself does not fit; every double below it in magnitude does.
    if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0 &&
        number < 9223372036854775808.0)
      return static_cast<int64_t>(number);
  } else if (value.is_string()) {
    if (auto number = parse_integer(value.get_ref<const std::string&>())) return *number;
  }
  throw ValidationError(what + " must be a whole number.", {}, error_code::NOT_WHOLE);
}

bool is_date_form(std::string_view s) {
  if (s.size() < 8 || s.size() > 10) return false;
  for (int i = 0; i < 4; ++i)
    if (!is_digit(s[i])) return false;
  if (s[4] != '-') return false;
  int year = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
  if (year < 1) return false;
  size_t i = 5;
  int month = 0, month_digits = 0;
  while (i < s.size() && is_digit(s[i]) && month_digits < 2) month = month * 10 + (s[i++] - '0'), ++month_digits;
  if (month_digits == 0 || i >= s.size() || s[i] != '-') return false;
  ++i;
  int day = 0;
  std::string_view rest = s.substr(i);
  if (rest.size() == 2 && rest[0] == ' ' && is_digit(rest[1])) {
    day = rest[1] - '0';
  } else if ((rest.size() == 1 || rest.size() == 2) && is_digit(rest[0]) && (rest.size() == 1 || is_digit(rest[1]))) {
    for (char c : rest) day = day * 10 + (c - '0');
  } else {
    return false;
  }
  return valid_date(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
}

double round_to(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  static const double scales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  double scale = scales[decimals];
  double scaled = value * scale;
  if (std::fabs(scaled) >= 4503599627370496.0) return value;  // 2^52: no fraction left to round
  double floor_part = std::floor(scaled);
  double fraction = scaled - floor_part;
  // The product carries at most half an ulp of error; only values that land
  // near a tie need the exact decimal expansion of the double.
  double margin = std::fabs(scaled) * 4.5e-16 + 1e-300;
  if (std::fabs(fraction - 0.5) > margin) {
    double rounded = fraction < 0.5 ? floor_part : floor_part + 1;
    return rounded / scale;
  }
  // to_chars with a precision rounds the exact binary value, ties to even,
  // and does not depend on the locale.
  char buf[400];
  auto printed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  double exact = 0;
  std::from_chars(buf, printed.ptr, exact);
  return exact;
}

std::string number_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Shortest round-trip digits and decimal exponent, e.g. "1.5e+03".
  char sci[64];
  auto result = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  std::string s(sci, result.ptr);
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.erase(0, 1);
  size_t e = s.find('e');
  std::string digits = s.substr(0, e);
  int exponent = std::atoi(s.c_str() + e + 1);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  std::string out = negative ? "-" : "";
  if (value == 0.0) return out + "0.0";
  if (exponent >= -4 && exponent < 16) {
    int point = exponent + 1;  // digits before the decimal point
    if (point <= 0) {
      out += "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    } else if (static_cast<size_t>(point) >= digits.size()) {
      out += digits + std::string(point - digits.size(), '0') + ".0";
    } else {
      out += digits.substr(0, point) + "." + digits.substr(point);
    }
    return out;
  }
  out += digits.substr(0, 1);
  if (digits.size() > 1) out += "." + digits.substr(1);
  char exp_text[16];
  std::snprintf(exp_text, sizeof exp_text, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + exp_text;
}

}  // namespace varnio
