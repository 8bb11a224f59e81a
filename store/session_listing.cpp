/*
 * Builds the WHERE, ORDER BY and parameter pieces of a list query from a JSON object. Every member
 * is optional and checked for its type before use. The search text travels only as bound
 * parameters, and a sort name only picks an expression from LISTING_COLUMNS, so no text of the
 * request becomes part of the SQL.
 */
#include "store/session_listing.hpp"

#include "base/errors.hpp"
#include "base/values.hpp"

namespace varnio {

namespace {

const char* const LIST_ORDER = "date DESC, id DESC";
const char* const LIST_ORDER_REVERSED = "date ASC, id ASC";

// "%text%" for LIKE, with the pattern's own signs taken literally.
std::string contains_pattern(const std::string& text) {
  // "50%_a" becomes "%50\%\_a%". The backslash works only because the LIKE clauses name it in
  // ESCAPE, so the two must change together.
  std::string pattern = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

const ListingColumn& column_named(const Json& name) {
  // A name that is not a string skips the search and gets the same refusal, which lists the valid
  // names.
  if (name.is_string())
    for (const ListingColumn& column : LISTING_COLUMNS)
      if (name == column.name) return column;
  std::string names;
  for (const ListingColumn& column : LISTING_COLUMNS) names += (names.empty() ? "" : ", ") + std::string(column.name);
  throw ValidationError("Sort must be one of " + names + ".");
}

}  // namespace

ListingSql build_listing(const Json& listing) {
  ListingSql sql;
  sql.order_by = LIST_ORDER;
  if (!is_given(listing)) return sql;
  if (!listing.is_object()) throw ValidationError("The list order must be an object.");

  if (is_given(listing, "search")) {
    const Json& search = listing.at("search");
    if (!search.is_string()) throw ValidationError("Search must be text.");
    std::string text(trim(search.get_ref<const std::string&>()));
    if (!text.empty()) {
      sql.where = " AND (location LIKE ? ESCAPE '\\' OR game LIKE ? ESCAPE '\\' OR notes LIKE ? ESCAPE '\\'"
                  " OR tags LIKE ? ESCAPE '\\')";
      std::string pattern = contains_pattern(text);
      // One copy for each question mark in the clause above; a column added there needs another
      // here.
      sql.params = {pattern, pattern, pattern, pattern};
    }
  }

  // Checked even when no sort is given, but it changes the order only together with one.
  bool descending = false;
  if (listing.contains("descending") && !listing.at("descending").is_null()) {
    if (!listing.at("descending").is_boolean()) throw ValidationError("Descending must be true or false.");
    descending = listing.at("descending").get<bool>();
  }
  if (listing.contains("total") && !listing.at("total").is_null()) {
    if (!listing.at("total").is_boolean()) throw ValidationError("Total must be true or false.");
    sql.counted = listing.at("total").get<bool>();
  }
  if (is_given(listing, "sort")) {
    const ListingColumn& column = column_named(listing.at("sort"));
    std::string value = std::string(column.expression) + (column.text ? " COLLATE NOCASE" : "");
    // Empty values last in both directions, then the list's own order, which
    // ends in the id: every record has one place, so stretches never overlap.
    std::string missing = column.text ? "(COALESCE(" + std::string(column.expression) + ",'')='')"
                                      : "(" + std::string(column.expression) + " IS NULL)";
    // Sorting by profit, largest first, gives "(cash_out-buy_in IS NULL) ASC, cash_out-buy_in
    // DESC, date DESC, id DESC". The reversed order flips each of these terms; if one stayed as it
    // is, a stretch read from the end would not mirror the list.
    sql.order_by = missing + " ASC, " + value + (descending ? " DESC, " : " ASC, ") + LIST_ORDER;
    sql.reversed_order_by = missing + " DESC, " + value + (descending ? " ASC, " : " DESC, ") + LIST_ORDER_REVERSED;
  }
  return sql;
}

}  // namespace varnio
