#pragma once
// The plan of a mapped CSV import: which column (or which constant) gives
// each field, how dates and amounts are written, and the game-type value map.
// preview_csv suggests one; import_csv_mapped takes it back, perhaps edited.
//
// As JSON:
//   {"delimiter": ",", "date_order": "DD/MM/YYYY", "number_style": "1,234.56",
//    "fields": {"date": {"column": 0}, "type": {"constant": "Cash"}, ...},
//    "type_map": {"Live Cash": "Cash", "MTT": "Tournament", "Home game": ""},
//    "dollar": "CAD"}
// "dollar" (only when chosen) answers the preview's question which dollar a
// "$" alone in the file's amounts stands for (transfer/mapped_rows.hpp).
// Fields: the record fields the mapped import offers (RECORD_FIELDS rows with
// import guesses, under their record names) and the sources of derived ones:
// profit (cash-out is buy-in plus profit), duration, start and end (hours),
// stakes (big blind, small blind, straddle), rebuys (entries). The start also
// gives the record's start time, so it may come without an end; an end needs
// a start.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "store/record_fields.hpp"
#include "transfer/readers/date_orders.hpp"
#include "transfer/readers/number_styles.hpp"
#include "transfer/readers/type_values.hpp"

namespace varnio {

enum PlanField : size_t {
  PLAN_DATE,
  PLAN_TYPE,
  PLAN_BUY_IN,
  PLAN_CASH_OUT,
  PLAN_PROFIT,
  PLAN_LOCATION,
  PLAN_HOURS,
  PLAN_DURATION,
  PLAN_START,
  PLAN_END,
  PLAN_BIG_BLIND,
  PLAN_STAKES,
  PLAN_FIELD_SIZE,
  PLAN_GAME,
  PLAN_EXPENSES,
  PLAN_NOTES,
  PLAN_SMALL_BLIND,
  PLAN_STRADDLE,
  PLAN_FINISH_POSITION,
  PLAN_ENTRIES,
  PLAN_REBUYS,  // re-entries or rebuys: the entries are one more
  PLAN_ADDONS,
  PLAN_BOUNTIES,
  PLAN_TAGS,
  PLAN_LISTED_COUNT,  // the record fields that joined later follow, in table order
};

// The record field each listed plan field stores, in the plan's order (which
// is the order of the plan's JSON and of the header guesses); NO_RECORD_FIELD
// for a source that a stored field is worked out from.
inline constexpr size_t NO_RECORD_FIELD = RECORD_FIELD_COUNT;
inline constexpr std::array<size_t, PLAN_LISTED_COUNT> LISTED_PLAN_FIELDS = {
    FIELD_DATE,     FIELD_TYPE,      FIELD_BUY_IN,      FIELD_CASH_OUT,        NO_RECORD_FIELD, FIELD_LOCATION,
    FIELD_HOURS,    NO_RECORD_FIELD, NO_RECORD_FIELD,   NO_RECORD_FIELD,       FIELD_BIG_BLIND, NO_RECORD_FIELD,
    FIELD_FIELD_SIZE, FIELD_GAME,    FIELD_EXPENSES,    FIELD_NOTES,           FIELD_SMALL_BLIND, FIELD_STRADDLE,
    FIELD_FINISH_POSITION, FIELD_ENTRIES, NO_RECORD_FIELD, FIELD_ADDONS,     FIELD_BOUNTIES,  FIELD_TAGS,
};
constexpr bool listed_in_plan(size_t record_field) {
  for (size_t listed : LISTED_PLAN_FIELDS)
    if (listed == record_field) return true;
  return false;
}
// Every record field the mapped import offers is a plan field: the listed
// ones, then the others in table order.
constexpr size_t PLAN_FIELD_COUNT = [] {
  size_t count = PLAN_LISTED_COUNT;
  for (size_t field = 0; field < RECORD_FIELDS.size(); ++field)
    count += offered_by_mapped_import(RECORD_FIELDS[field]) && !listed_in_plan(field);
  return count;
}();
inline constexpr std::array<size_t, PLAN_FIELD_COUNT> PLAN_RECORD_FIELDS = [] {
  std::array<size_t, PLAN_FIELD_COUNT> fields{};
  size_t at = 0;
  for (size_t listed : LISTED_PLAN_FIELDS) fields[at++] = listed;
  for (size_t field = 0; field < RECORD_FIELDS.size(); ++field)
    if (offered_by_mapped_import(RECORD_FIELDS[field]) && !listed_in_plan(field)) fields[at++] = field;
  return fields;
}();

// How messages name a plan field ("buy-in", "start time", ...): a stored
// field by its label in lower case.
const char* plan_field_word(size_t field);

// Where a field's value comes from: a column, a constant text, or nowhere.
struct FieldSource {
  std::optional<size_t> column;
  std::optional<std::string> constant;
  bool given() const { return column || constant; }
};

struct ImportPlan {
  char delimiter = ',';
  std::optional<DateOrder> date_order;  // needed when the date comes from a column
  NumberStyle number_style = NumberStyle::DecimalPoint;
  std::array<FieldSource, PLAN_FIELD_COUNT> fields;
  TypeMap type_map;
  std::optional<std::string> dollar;  // the code of the dollar a "$" alone stands for
};

// The plan given as JSON, checked against a file whose header has
// `column_count` cells. Throws ValidationError with the first problem: an
// unknown field, a column out of range, a missing date, type, buy-in or
// cash-out (or profit), an unknown date order or number style, a constant
// that does not read.
ImportPlan plan_from_json(const Json& plan, size_t column_count);
Json plan_to_json(const ImportPlan& plan);

// The plan that a header and the first rows suggest: headers compared by
// their letters and digits in lower case; the date order and number style
// guessed from the values. `date_order_ambiguous` is set when the dates fit
// more than one order (the plan then leaves the order open).
struct SuggestedPlan {
  ImportPlan plan;
  bool date_order_ambiguous = false;
};
// `records` are the file's records read with `delimiter`, the header first.
SuggestedPlan suggest_plan(const std::vector<std::vector<std::string>>& records, char delimiter);

}  // namespace varnio
