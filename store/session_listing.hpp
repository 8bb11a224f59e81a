#pragma once
// How the session list is ordered and searched: the optional last argument of
// the paged read, turned into SQL that only ever names columns from a fixed
// table and binds the search text as a parameter.
#include <string>
#include <vector>

#include "base/json.hpp"

namespace varnio {

// The columns a list can be ordered by, by the name the page uses.
struct ListingColumn {
  const char* name;
  const char* expression;  // SQL over the sessions table
  bool text;               // compared without regard to letter case
};
inline constexpr ListingColumn LISTING_COLUMNS[] = {
    {"date", "date", false},          {"type", "type", true},          {"location", "location", true},
    {"game", "game", true},           {"buy_in", "buy_in", false},     {"cash_out", "cash_out", false},
    {"profit", "cash_out-buy_in", false}, {"hours", "hours", false},   {"big_blind", "big_blind", false},
    {"field_size", "field_size", false},
};

// `listing` is null (the list's own order: date, newest first, then id,
// newest first) or an object with any of
//   "sort": one of LISTING_COLUMNS' names,
//   "descending": true for largest / latest / Z first (default false),
//   "search": text found anywhere in the location, the game, the notes or the tags,
//             without regard to ASCII letter case ("" or white space: none),
//   "total": false to leave the count of the records found out of the answer
//            (a list that already knows it reads its further stretches
//            without counting the whole filter again; default true).
// Records without a value in the sorted column come last either way; equal
// values keep the list's own order. Anything else fails with ValidationError.
struct ListingSql {
  std::string where;  // " AND (...)" for a search, else empty
  std::vector<Json> params;
  std::string order_by;  // without the words ORDER BY
  // The same order turned round exactly (empty for the list's own order,
  // which an index holds): a stretch near the end is read from that end.
  std::string reversed_order_by;
  bool counted = true;  // the answer carries "total"
};
ListingSql build_listing(const Json& listing);

}  // namespace varnio
