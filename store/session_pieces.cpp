/*
 * Reads a session's pieces from text or a JSON list and writes them back as one uniform text. Both
 * forms meet in read_piece, so a single piece faces the same checks either way. read_piece_list
 * then sorts the pieces and checks them as a whole, and read_pieces passes the result to
 * pieces_text and limits its length. A broken rule ends the reading with an exception, so no
 * partial list is returned.
 */
#include "store/session_pieces.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/errors.hpp"
#include "base/values.hpp"
#include "store/field_rules.hpp"
#include "store/record_fields.hpp"

namespace varnio {

namespace {

const RecordField& pieces_field() { return RECORD_FIELDS[FIELD_PIECES]; }

[[noreturn]] void refuse(const char* code, const std::string& problem) { refuse_field(pieces_field(), code, problem); }

// Neither ':' nor ';' is allowed in a deal, which keeps the written "deal:percent" form readable
// again without escaping.
bool deal_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

std::string read_deal(const Json& value) {
  if (!value.is_string()) refuse(error_code::BAD_PIECE, "must name each piece's deal.");
  std::string_view deal = trim(value.get_ref<const std::string&>());
  // Accepted characters are single bytes, so the byte size is also the character count.
  if (deal.empty() || deal.size() > MAX_PIECE_DEAL_CHARACTERS || !std::all_of(deal.begin(), deal.end(), deal_character))
    refuse(error_code::BAD_PIECE, "must name each piece's deal by its uuid.");
  return std::string(deal);
}

double read_piece_number(const Json& value, const char* what) {
  double number = 0;
  try {
    number = read_number(value, std::string("A piece's ") + what);
  } catch (const ValidationError& e) {
    // Thrown anew so that the error carries the pieces field's name and code beside the number
    // reader's own message.
    throw ValidationError(e.what(), pieces_field().name, error_code::BAD_PIECE);
  }
  // Adding 0.0 turns a negative zero into a plain zero and leaves other numbers unchanged.
  return number + 0.0;
}

Piece read_piece(const Json& deal, const Json& percent, const Json& markup) {
  Piece piece;
  piece.deal = read_deal(deal);
  // The text form hands over an empty string for "deal:", so that counts as missing just like
  // null.
  if (percent.is_null() || percent == "") refuse(error_code::BAD_PIECE, "must give each piece's percent.");
  piece.percent = read_piece_number(percent, "percent");
  // Written as a negated comparison so that a NaN, for which every comparison is false, would be
  // refused as well.
  if (!(piece.percent > 0)) refuse(error_code::BELOW_MIN, "must give each piece a percent above 0.");
  // No markup stays unset instead of becoming 1, so pieces_text leaves that part out again;
  // "deal:50:" reads the same as "deal:50".
  if (!markup.is_null() && markup != "") {
    piece.markup = read_piece_number(markup, "markup");
    if (!(*piece.markup >= 1)) refuse(error_code::BELOW_MIN, "must give each piece a markup of 1 or more.");
  }
  return piece;
}

// "deal:percent[:markup]", the parts trimmed.
Piece read_piece_text(std::string_view text) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    size_t colon = text.find(':', start);
    // "abc : 50:1.2" gives "abc", "50" and "1.2". The last part has no colon after it, and npos as
    // the length takes the rest of the text.
    parts.push_back(trim(text.substr(start, colon == std::string_view::npos ? colon : colon - start)));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (parts.size() < 2 || parts.size() > 3)
    refuse(error_code::BAD_PIECE, "must be written as deal:percent or deal:percent:markup, separated by ';'.");
  return read_piece(Json(std::string(parts[0])), Json(std::string(parts[1])),
                    parts.size() == 3 ? Json(std::string(parts[2])) : Json(nullptr));
}

// The shortest digits that read back as the same double, without an exponent.
std::string piece_number_text(double number) {
  char buffer[400];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
  if (error != std::errc()) refuse(error_code::TOO_LONG, "hold a number too small to write.");
  return std::string(buffer, end);
}

}  // namespace

std::vector<Piece> read_piece_list(const Json& value) {
  std::vector<Piece> pieces;
  if (value.is_string()) {
    // Text without U+0000, at most the field's length, as every text field.
    const std::string checked = read_field_text(pieces_field(), value);
    std::string_view text = checked;
    // After the last piece, start lands beyond the text's size and the loop ends. Blank stretches
    // are skipped, so a separator at the end does no harm.
    for (size_t start = 0; start <= text.size();) {
      size_t end = text.find(PIECE_SEPARATOR, start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view piece = trim(text.substr(start, end - start));
      if (!piece.empty()) pieces.push_back(read_piece_text(piece));
      start = end + PIECE_SEPARATOR.size();
    }
  } else if (value.is_array()) {
    for (const Json& piece : value) {
      if (!piece.is_object()) refuse(error_code::BAD_PIECE, "must be a list of {deal, percent, markup}.");
      pieces.push_back(
          read_piece(member_or_null(piece, "deal"), member_or_null(piece, "percent"), member_or_null(piece, "markup")));
    }
  } else if (!value.is_null()) {
    refuse(error_code::NOT_TEXT, "must be text or a list of pieces.");
  }
  // Sorting puts equal deals side by side for the check below, and makes the written text
  // independent of the order given. The comparison is by bytes, so "A1" and "a1" are two deals.
  std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.deal < b.deal; });
  for (size_t i = 1; i < pieces.size(); ++i)
    if (pieces[i].deal == pieces[i - 1].deal) refuse(error_code::CONFLICT, "must name each deal once.");
  if (pieces.size() > MAX_PIECES)
    refuse(error_code::TOO_MANY, "must be at most " + count_text(MAX_PIECES) + " pieces.");
  double total = 0;
  for (const Piece& piece : pieces) total += piece.percent;
  // Percents are summed as doubles, where rounding can lift a sum slightly above its exact value;
  // the slack keeps a full 100 % from being refused for that.
  if (total > 100 + PIECES_TOTAL_SLACK) refuse(error_code::OUT_OF_RANGE, "must add up to at most 100 %.");
  return pieces;
}

std::string pieces_text(const std::vector<Piece>& pieces) {
  std::string text;
  // Keeps the order it is given, so the uniform order comes from read_piece_list. A deal "d1" with
  // 12.5 percent and markup 1.1 is written "d1:12.5:1.1".
  for (const Piece& piece : pieces) {
    if (!text.empty()) text += PIECE_SEPARATOR;
    text += piece.deal + ":" + piece_number_text(piece.percent);
    if (piece.markup) text += ":" + piece_number_text(*piece.markup);
  }
  return text;
}

std::optional<std::string> read_pieces(const Json& value) {
  std::vector<Piece> pieces = read_piece_list(value);
  // Null and an empty list both end here, as no value rather than an empty text.
  if (pieces.empty()) return std::nullopt;
  std::string text = pieces_text(pieces);
  // Measured on the written text, since a JSON list has no text length to check earlier and
  // numbers can grow in writing: 1e-9 becomes "0.000000001".
  if (character_count(text) > MAX_PIECES_CHARACTERS)
    refuse(error_code::TOO_LONG, "must be at most " + count_text(MAX_PIECES_CHARACTERS) + " characters in all.");
  return text;
}

}  // namespace varnio
