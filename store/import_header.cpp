#include "store/import_header.hpp"

#include <locale.h>
#include <wctype.h>

#include <unordered_map>
#include <utility>

#include "base/utf8.hpp"
#include "store/import_rows.hpp"

namespace varnio {

namespace {

// Letters and digits in the Unicode sense, and lower-casing, come from glibc's
// built-in C.UTF-8 locale, used through a locale object of our own (newlocale
// and the *_l functions) so that the process-wide locale plays no part and no
// other thread is disturbed. Its letters are the characters with Unicode's
// Alphabetic property and its digits the decimal digits of every script. Where
// that locale is missing (not on Debian, where libc-bin ships it), ASCII is
// classified by hand and every other character is kept as it is: such a header
// then matches no entry, which is also what a letter would do.
class UnicodeClasses {
 public:
  UnicodeClasses() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {}
  ~UnicodeClasses() {
    if (locale_) freelocale(locale_);
  }
  UnicodeClasses(const UnicodeClasses&) = delete;
  UnicodeClasses& operator=(const UnicodeClasses&) = delete;

  bool is_letter_or_digit(char32_t c) const {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!locale_) return true;
    return iswalnum_l(static_cast<wint_t>(c), locale_) != 0;
  }
  char32_t lower(char32_t c) const {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    if (!locale_) return c;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale_));
  }

 private:
  locale_t locale_;
};

const UnicodeClasses& unicode_classes() {
  static const UnicodeClasses classes;
  return classes;
}

}  // namespace

std::string norm(std::string_view header) {
  const UnicodeClasses& classes = unicode_classes();
  std::string out;
  for (char32_t c : decode_utf8(header)) {
    char32_t lowered = classes.lower(c);
    if (classes.is_letter_or_digit(lowered)) append_utf8(out, lowered);
  }
  return out;
}

std::optional<size_t> hmap(std::string_view normalised) {
  static const std::pair<const char*, size_t> entries[] = {
      {"date", FIELD_DATE},         {"type", FIELD_TYPE},        {"buyin", FIELD_BUY_IN},
      {"cashout", FIELD_CASH_OUT},  {"hours", FIELD_HOURS},      {"bigblind", FIELD_BIG_BLIND},
      {"location", FIELD_LOCATION}, {"fieldsize", FIELD_FIELD_SIZE}, {"field", FIELD_FIELD_SIZE},
      {"game", FIELD_GAME},         {"starttime", FIELD_START_TIME}, {"expenses", FIELD_EXPENSES},
      {"notes", FIELD_NOTES},
  };
  for (const auto& [key, field] : entries)
    if (normalised == key) return field;
  return std::nullopt;
}

FieldSources map_header(const std::vector<std::string>& header) {
  // Distinct header texts in the order of their first occurrence, each with
  // the position of its last occurrence.
  std::vector<std::pair<const std::string*, size_t>> distinct;
  std::unordered_map<std::string_view, size_t> seen;
  for (size_t pos = 0; pos < header.size(); ++pos) {
    auto [it, inserted] = seen.emplace(header[pos], distinct.size());
    if (inserted) distinct.emplace_back(&header[pos], pos);
    else distinct[it->second].second = pos;
  }
  FieldSources sources;
  for (const auto& [text, last_pos] : distinct)
    if (auto field = hmap(norm(*text))) sources[*field] = last_pos;
  return sources;
}

}  // namespace varnio
