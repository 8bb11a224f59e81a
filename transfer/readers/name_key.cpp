#include "transfer/readers/name_key.hpp"

#include <locale.h>
#include <wctype.h>

#include "base/utf8.hpp"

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

std::string name_key(std::string_view text) {
  const UnicodeClasses& classes = unicode_classes();
  std::string out;
  for (char32_t c : decode_utf8(text)) {
    char32_t lowered = classes.lower(c);
    if (classes.is_letter_or_digit(lowered)) append_utf8(out, lowered);
  }
  return out;
}

}  // namespace varnio
