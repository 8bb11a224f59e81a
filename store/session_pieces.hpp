#pragma once
// A session's pieces: the parts of its action sold to or swapped with the
// other person of a deal (store/deals.hpp). Held in the record field
// `pieces` as one text in one canonical form, so that two devices holding
// the same pieces hold the same text and the tie rule of sync compares the
// set, as it does a record's tags:
//   "<deal uuid>:<percent>" or "<deal uuid>:<percent>:<markup>", joined by
//   PIECE_SEPARATOR, sorted by the deal's uuid (by bytes), each number in its
//   shortest decimal form without an exponent ("40", "12.5", "1.2").
// A percent s is above 0 and the pieces of a session add up to at most 100;
// a markup m is at least 1, and a piece without one takes its deal's. No
// piece is stored for "no pieces": the field is then null.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "store/record_fields.hpp"

namespace varnio {

constexpr size_t MAX_PIECES = 20;
constexpr size_t MAX_PIECE_DEAL_CHARACTERS = 64;
// The stored text is at most MAX_PIECES_CHARACTERS (store/record_fields.hpp).
// What adding up binary fractions may overshoot 100 by (33.3 + 33.3 + 33.4).
constexpr double PIECES_TOTAL_SLACK = 1e-9;
inline constexpr std::string_view PIECE_SEPARATOR = ";";

struct Piece {
  std::string deal;             // the deal's uuid: 1 to 64 of 0-9, A-Z, a-z and '-'
  double percent = 0;           // s, in percent
  std::optional<double> markup;  // m; none: the deal's

  bool operator==(const Piece&) const = default;
};

// The pieces of a value: one text as above (in any order, white space
// around the parts allowed) or a list of {"deal", "percent", "markup"}
// objects. Null, "" and [] are none. Answers them sorted by deal. Throws
// ValidationError naming the field `pieces` with a code: not_text,
// bad_piece (not deal:percent[:markup]), below_min (a percent not above 0, a
// markup under 1), conflict (a deal named twice), out_of_range (more than
// 100 % in all), too_many (more than MAX_PIECES), too_long.
std::vector<Piece> read_piece_list(const Json& value);
// The stored form of read_piece_list, or nothing for no pieces.
std::optional<std::string> read_pieces(const Json& value);
// The canonical text of pieces sorted by deal.
std::string pieces_text(const std::vector<Piece>& pieces);

}  // namespace varnio
