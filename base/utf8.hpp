#pragma once
// UTF-8 checking and decoding for text read from files (CSV import). Strict:
// overlong forms, surrogates and code points above U+10FFFF are invalid.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace varnio {

// The byte offset of the first invalid sequence, or nothing when `bytes` is valid UTF-8.
std::optional<size_t> find_invalid_utf8(std::string_view bytes);

// Decodes valid UTF-8 (check with find_invalid_utf8 first) into code points.
std::u32string decode_utf8(std::string_view text);

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t code_point);

// Messages from elsewhere (a server's refusal, an error text) are kept and
// shown at most this long.
inline constexpr size_t MAX_MESSAGE_CHARACTERS = 1000;

// `text` when it has at most `limit` characters (code points; any byte that
// does not start one counts with the character it follows); otherwise its
// first `limit` characters followed by "… (N characters in all)".
std::string bounded_text(std::string_view text, size_t limit = MAX_MESSAGE_CHARACTERS);

}  // namespace varnio
