#include "base/utf8.hpp"

namespace varnio {

namespace {
// Length of the sequence that starts with `lead`, 0 for a byte that cannot start one.
int sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;  // continuation byte, overlong two-byte lead (C0, C1) or beyond U+10FFFF (F5..FF)
}

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }
}  // namespace

std::optional<size_t> find_invalid_utf8(std::string_view bytes) {
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int len = sequence_length(lead);
    if (len == 0 || i + len > n) return i;
    auto second = static_cast<unsigned char>(bytes[i + 1]);
    // The second byte's range rules out overlong forms, surrogates and > U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (second < low || second > high) return i;
    for (int k = 2; k < len; ++k)
      if (!is_continuation(static_cast<unsigned char>(bytes[i + k]))) return i;
    i += len;
  }
  return std::nullopt;
}

std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    int len = sequence_length(lead);
    if (len == 0 || i + len > text.size()) {  // not expected for checked text; keep going safely
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? lead : len == 2 ? (lead & 0x1F) : len == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace varnio

namespace varnio {

std::string bounded_text(std::string_view text, size_t limit) {
  size_t characters = 0, cut = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // a continuation byte
    if (characters == limit) cut = i;
    ++characters;
  }
  if (characters <= limit) return std::string(text);
  // A text this function cut already stays as it is, with its count.
  std::string_view rest = text.substr(cut);
  constexpr std::string_view open = "… (", close = " characters in all)";
  if (rest.size() > open.size() + close.size() && rest.substr(0, open.size()) == open &&
      rest.substr(rest.size() - close.size()) == close &&
      rest.substr(open.size(), rest.size() - open.size() - close.size()).find_first_not_of("0123456789") ==
          std::string_view::npos)
    return std::string(text);
  return std::string(text.substr(0, cut)) + "… (" + std::to_string(characters) + " characters in all)";
}

}  // namespace varnio
