/*
 * Turns import plans from JSON into ImportPlan and back, and guesses a plan from a file's records.
 * plan_from_json is the strict side: it throws at the first problem, so a plan it returns has a
 * date, a type, a buy-in and a cash-out or profit. suggest_plan is the lenient side and may leave
 * gaps; the preview passes its plan through plan_to_json and back through plan_from_json, which
 * then words what is still to be chosen. All of them find a field's name, message word and header
 * guesses in one table, built on first use and indexed by plan field.
 */
#include "transfer/import_plan.hpp"

#include <set>

#include "base/currencies.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"
#include "transfer/readers/durations.hpp"
#include "transfer/import_header.hpp"
#include "store/record_fields.hpp"
#include "store/play_details.hpp"
#include "store/session_details.hpp"
#include "transfer/readers/stakes.hpp"

namespace varnio {

namespace {

// The sources that a stored field is worked out from: their names in the
// plan, their words in messages and the header names (as name_key() leaves
// them) that suggest them, as spreadsheets and the exports of other programs
// spell them. A stored field has these in its row of RECORD_FIELDS.
struct SourceField {
  PlanField field;
  const char* name;
  const char* word;
  // A shorter list leaves the remaining places null, and guesses_of() skips those. The profit row
  // fills all ten, so an eleventh guess there needs a larger array.
  std::array<const char*, 10> guesses;
};
// The order of these rows does not matter, since each is placed by its `field`. The guesses are
// compared whole with a header's name_key(), so a spelling with a space or a capital would have to
// be entered in its key form, as "starttime" is.
constexpr SourceField SOURCE_FIELDS[] = {
    {PLAN_PROFIT, "profit", "profit",
     {"profit", "net", "result", "netresult", "netprofit", "profitloss", "pl", "winloss", "won", "netwon"}},
    {PLAN_DURATION, "duration", "duration",
     {"duration", "length", "time", "timeplayed", "playtime", "sessionlength"}},
    {PLAN_START, "start", "start time", {"start", "starttime", "begin", "started", "timein"}},
    {PLAN_END, "end", "end time", {"end", "endtime", "ended", "timeout"}},
    {PLAN_STAKES, "stakes", "stakes", {"stakes", "stake", "blinds", "limit", "limits", "level"}},
    {PLAN_REBUYS, "rebuys", "rebuys", {"rebuys", "rebuy", "reentries", "reentry"}},
};
struct PlanFieldNames {
  std::string name;
  std::string word;
  // Views of the texts in the constant tables, not copies. The name and word above are owned
  // because the word is lowercased from a label.
  std::vector<std::string_view> guesses;
};
// The table is a function-local static: filled once, on the first call, and never changed
// afterwards. That is why field_name() can hand out a reference into it and plan_field_word() a
// bare pointer.
const std::vector<PlanFieldNames>& plan_field_names() {
  static const std::vector<PlanFieldNames> names = [] {
    std::vector<PlanFieldNames> all(PLAN_FIELD_COUNT);
    auto guesses_of = [](const auto& guesses) {
      std::vector<std::string_view> list;
      for (const char* guess : guesses)
        if (guess) list.emplace_back(guess);
      return list;
    };
    for (size_t field = 0; field < PLAN_FIELD_COUNT; ++field) {
      // A plan field that is not stored itself, such as the profit or the stakes, has no row in
      // RECORD_FIELDS to index. Its entry stays empty here and is filled from SOURCE_FIELDS below.
      if (PLAN_RECORD_FIELDS[field] == NO_RECORD_FIELD) continue;
      const RecordField& record_field = RECORD_FIELDS[PLAN_RECORD_FIELDS[field]];
      all[field] = {record_field.name, ascii_lower(record_field.label), guesses_of(record_field.import_guesses)};
    }
    for (const SourceField& source : SOURCE_FIELDS)
      all[source.field] = {source.name, source.word, guesses_of(source.guesses)};
    return all;
  }();
  return names;
}
const std::string& field_name(size_t field) { return plan_field_names()[field].name; }

// At most this many distinct game-type values go into a suggested map.
constexpr size_t MAX_TYPE_VALUES = 50;

// Because this never returns, the checks below can use an optional or a pointer right after the
// line that refuses an empty one.
[[noreturn]] void plan_error(const std::string& message) { throw ValidationError(message); }

// Answers a source with a column, a constant or neither, never both: an object with two members is
// refused by its size. A null value means the same as leaving the field out of the plan.
FieldSource source_from_json(const std::string& name, const Json& value, size_t column_count) {
  FieldSource source;
  if (value.is_null()) return source;
  if (!value.is_object() || value.size() != 1 || !(value.contains("column") || value.contains("constant")))
    plan_error("The field '" + name + "' needs {\"column\": n} or {\"constant\": text} in the import plan.");
  if (value.contains("column")) {
    const Json& column = value["column"];
    // Both number kinds are accepted because a JSON value can hold a non-negative whole number as
    // signed or unsigned. A fraction type is refused even when it is whole, as 2.0 is. Columns
    // count from 0: with five columns 4 passes and 5 does not, and with no columns none passes.
    bool whole = column.is_number_unsigned() || (column.is_number_integer() && column.get<int64_t>() >= 0);
    if (!whole || column.get<uint64_t>() >= column_count)
      plan_error("The column of the field '" + name + "' must be a whole number from 0 to " +
                 std::to_string(column_count == 0 ? 0 : column_count - 1) + ": the file has " +
                 std::to_string(column_count) + " columns.");
    source.column = column.get<size_t>();
  } else {
    if (!value["constant"].is_string()) plan_error("The constant of the field '" + name + "' must be text.");
    source.constant = value["constant"].get<std::string>();
  }
  return source;
}

// A constant that would fail every row fails the plan instead.
void check_constant(const ImportPlan& plan, size_t field, const std::string& text) {
  bool reads = true;
  switch (field) {
    // Dereferenced without a test, so this may run only after plan_from_json has made sure that
    // the plan has a date order.
    case PLAN_DATE: reads = read_date(text, *plan.date_order).outcome == DateReading::Read; break;
    case PLAN_TYPE: {
      auto type = plan.type_map.type_for(text);
      // An empty type means "skip this row". As a constant it would skip every row of the file, so
      // it is refused just like a text with no type.
      reads = type && !type->empty();
      break;
    }
    case PLAN_BUY_IN:
    case PLAN_CASH_OUT:
    case PLAN_PROFIT:
    case PLAN_HOURS:
    case PLAN_BIG_BLIND:
    case PLAN_SMALL_BLIND:
    case PLAN_STRADDLE:
    case PLAN_FINISH_POSITION:
    case PLAN_ENTRIES:
    case PLAN_REBUYS:
    case PLAN_ADDONS:
    case PLAN_BOUNTIES:
    case PLAN_FIELD_SIZE: reads = read_amount(text, plan.number_style).has_value(); break;
    case PLAN_TAGS: {
      // The parsed list is thrown away; only whether the reader throws matters. Its own message is
      // dropped too, so that a bad constant is worded alike for all fields. The game below is
      // tested the same way.
      try {
        read_tag_list(Json(text));
      } catch (const std::exception&) {
        reads = false;
      }
      break;
    }
    case PLAN_EXPENSES: {
      auto amount = read_amount(text, plan.number_style);
      // Unlike the amounts above, expenses are also checked for their sign here: 0 passes,
      // anything below it does not.
      reads = amount && *amount >= 0;
      break;
    }
    case PLAN_GAME: {
      try {
        read_game(Json(text));
      } catch (const std::exception&) {
        reads = false;
      }
      break;
    }
    case PLAN_DURATION: reads = read_duration(text, plan.number_style).has_value(); break;
    case PLAN_START:
    case PLAN_END: reads = read_time_of_day(text).has_value(); break;
    case PLAN_STAKES: reads = big_blind_of_stakes(text, plan.number_style).has_value(); break;
    default: {
      // location and notes: any text; a later number field: an amount; the
      // currency: a code or a sign of one currency.
      const size_t stored = PLAN_RECORD_FIELDS[field];
      // The currency is asked about before the general rule, so a text that names no currency
      // fails whatever JSON form the field has. A plan field without a stored field that gets this
      // far is accepted as it is.
      if (stored == FIELD_CURRENCY) reads = currency_code_of(text).has_value();
      else if (stored != NO_RECORD_FIELD && json_form(RECORD_FIELDS[stored]) != JsonForm::Text)
        reads = read_amount(text, plan.number_style).has_value();
      break;
    }
  }
  if (!reads)
    plan_error(std::string("The constant '") + text + "' of the " + plan_field_word(field) + " does not read as one.");
}

}  // namespace

const char* plan_field_word(size_t field) {
  // The pointer stays valid for the rest of the program, as the table is never rebuilt. A position
  // past the last field gives an empty text instead of reading outside the table.
  return field < PLAN_FIELD_COUNT ? plan_field_names()[field].word.c_str() : "";
}

// The order matters: the settings come first, then the sources, then what is required, and the
// constants last, because reading a constant takes the number style, date order and type map. A
// setting that is null or absent keeps the default of ImportPlan.
ImportPlan plan_from_json(const Json& json, size_t column_count) {
  if (!json.is_object()) plan_error("The import plan must be an object.");
  ImportPlan plan;

  if (auto it = json.find("delimiter"); it != json.end() && !it->is_null()) {
    if (*it == ",") plan.delimiter = ',';
    else if (*it == ";") plan.delimiter = ';';
    else if (*it == "\t") plan.delimiter = '\t';
    else plan_error("The delimiter must be a comma, a semicolon or a tab.");
  }
  if (auto it = json.find("number_style"); it != json.end() && !it->is_null()) {
    auto style = it->is_string() ? number_style_named(it->get<std::string>()) : std::nullopt;
    if (!style) plan_error("The number style must be \"1,234.56\" or \"1.234,56\".");
    plan.number_style = *style;
  }
  if (auto it = json.find("date_order"); it != json.end() && !it->is_null()) {
    plan.date_order = it->is_string() ? date_order_named(it->get<std::string>()) : std::nullopt;
    if (!plan.date_order) plan_error("The date order must be YYYY-MM-DD, MM/DD/YYYY, DD/MM/YYYY or DD.MM.YYYY.");
  }
  if (auto it = json.find("type_map"); it != json.end() && !it->is_null()) {
    if (!it->is_object()) plan_error("The type map must be an object from game-type texts to types.");
    for (const auto& [value, type] : it->items()) {
      // A value that is not a string equals none of the three texts, so it is refused here and the
      // get<std::string>() below cannot meet another kind.
      if (type != "Cash" && type != "Tournament" && type != "")
        plan_error("The type map gives '" + value + "' a type other than Cash, Tournament or \"\" (skip).");
      plan.type_map.set(value, type.get<std::string>());
    }
  }
  if (auto it = json.find("dollar"); it != json.end() && !it->is_null()) {
    const Currency* dollar = it->is_string() ? find_currency(it->get<std::string>()) : nullptr;
    if (!dollar || !is_dollar(*dollar)) plan_error("The dollar must be the code of a dollar, such as USD or CAD.");
    plan.dollar = std::string(dollar->code);
  }
  // Indexing a const object by a key it lacks is undefined, hence the contains() first. Without
  // the member this is a null value, which the next line refuses.
  const Json& fields = json.contains("fields") ? json["fields"] : Json();
  if (!fields.is_object()) plan_error("The import plan needs \"fields\": an object from field names to sources.");
  for (const auto& [name, value] : fields.items()) {
    size_t field = 0;
    while (field < PLAN_FIELD_COUNT && name != field_name(field)) ++field;
    // The search ran to the end without a match. A misspelled field name stops the import instead
    // of silently leaving its column unread.
    if (field == PLAN_FIELD_COUNT) plan_error("Unknown field '" + name + "' in the import plan.");
    plan.fields[field] = source_from_json(name, value, column_count);
  }

  auto given = [&](size_t field) { return plan.fields[field].given(); };
  if (!given(PLAN_DATE)) plan_error("Choose which column holds the date.");
  if (!plan.date_order) plan_error("Choose how the dates are written.");
  if (!given(PLAN_TYPE))
    plan_error("Choose which column says cash or tournament, or say that every row is one of them.");
  if (!given(PLAN_BUY_IN)) plan_error("Choose which column holds the buy-in.");
  // Either one is enough, and both may be given.
  if (!given(PLAN_CASH_OUT) && !given(PLAN_PROFIT))
    plan_error("Choose which column holds the cash-out, or the profit to work it out from.");
  if (given(PLAN_END) && !given(PLAN_START))
    plan_error("Hours from an end time need the start time too: choose the column that holds it.");
  for (size_t field = 0; field < PLAN_FIELD_COUNT; ++field)
    if (plan.fields[field].constant) check_constant(plan, field, *plan.fields[field].constant);
  return plan;
}

Json plan_to_json(const ImportPlan& plan) {
  Json json = Json::object();
  json["delimiter"] = std::string(1, plan.delimiter);
  // An unknown order is written as null, which plan_from_json takes as not chosen and answers with
  // its question about how the dates are written.
  json["date_order"] = plan.date_order ? Json(date_order_name(*plan.date_order)) : Json();
  json["number_style"] = number_style_name(plan.number_style);
  Json fields = Json::object();
  for (size_t field = 0; field < PLAN_FIELD_COUNT; ++field) {
    const FieldSource& source = plan.fields[field];
    if (source.column) fields[field_name(field)] = {{"column", *source.column}};
    else if (source.constant) fields[field_name(field)] = {{"constant", *source.constant}};
  }
  json["fields"] = std::move(fields);
  Json map = Json::object();
  for (const auto& [value, type] : plan.type_map.entries()) map[value] = type;
  json["type_map"] = std::move(map);
  if (plan.dollar) json["dollar"] = *plan.dollar;
  return json;
}

SuggestedPlan suggest_plan(const std::vector<std::vector<std::string>>& records, char delimiter) {
  SuggestedPlan suggested;
  ImportPlan& plan = suggested.plan;
  plan.delimiter = delimiter;
  if (records.empty()) return suggested;

  const auto& header = records.front();
  const auto& names = plan_field_names();
  // A column headed "Type" is the type wherever it stands, so that a "Game"
  // column before it is taken for the game.
  for (size_t column = 0; column < header.size() && !plan.fields[PLAN_TYPE].given(); ++column)
    if (name_key(header[column]) == "type") plan.fields[PLAN_TYPE].column = column;
  for (size_t column = 0; column < header.size(); ++column) {
    const std::string key = name_key(header[column]);
    for (size_t field = 0; field < PLAN_FIELD_COUNT; ++field) {
      // With the header keys "result" and "net", the first column becomes the profit; the second
      // also matches a profit guess but finds the field taken, and is used only if another free
      // field lists it.
      if (plan.fields[field].given()) continue;  // the first column of a name counts
      for (std::string_view name : names[field].guesses) {
        if (key == name) {
          plan.fields[field].column = column;
          break;
        }
      }
      if (plan.fields[field].column == column) break;
    }
  }
  // A "Game" column without a type column says the type too. Its values are
  // either type words ("Cash Game", "MTT": the column is the type alone) or
  // the names of games ("NL Hold'em", "PLO"), which give the game, and the
  // type from each name: cash unless the row shows a tournament (a name that
  // says so, or a field size).
  if (!plan.fields[PLAN_TYPE].given() && plan.fields[PLAN_GAME].column) {
    const size_t column = *plan.fields[PLAN_GAME].column;
    plan.fields[PLAN_TYPE].column = column;
    // `any` guards the column without a single filled cell: there all_type_words stays true
    // although nothing was seen, and the game would be dropped for no reason. Blank cells and rows
    // too short for the column count neither way.
    bool all_type_words = true, any = false;
    for (size_t r = 1; r < records.size() && all_type_words; ++r) {
      if (column >= records[r].size() || trim(records[r][column]).empty()) continue;
      any = true;
      all_type_words = usual_type_for(records[r][column]).has_value();
    }
    if (any && all_type_words) plan.fields[PLAN_GAME] = FieldSource();
  }
  // Without a type column, stakes or a big blind mean cash games.
  if (!plan.fields[PLAN_TYPE].given() && (plan.fields[PLAN_STAKES].given() || plan.fields[PLAN_BIG_BLIND].given()))
    plan.fields[PLAN_TYPE].constant = "Cash";

  // The values of one column over every data row (views into `records`).
  auto column_values = [&](size_t field) {
    std::vector<std::string_view> values;
    // A field filled by a constant, or not at all, has no column and gives an empty list, so the
    // guesses below simply get nothing from it.
    const auto& column = plan.fields[field].column;
    if (!column) return values;
    for (size_t r = 1; r < records.size(); ++r)
      if (*column < records[r].size() && !records[r][*column].empty()) values.push_back(records[r][*column]);
    return values;
  };

  DateOrderGuess dates = guess_date_order(column_values(PLAN_DATE));
  plan.date_order = dates.order;
  suggested.date_order_ambiguous = dates.ambiguous;

  // A plan has one number style for the whole file, so the cells of all three columns are judged
  // together: a column of plain "50"s says little, but a "1.234,56" in another can speak for it.
  std::vector<std::string_view> amounts;
  for (size_t field : {PLAN_BUY_IN, PLAN_CASH_OUT, PLAN_PROFIT}) {
    auto values = column_values(field);
    amounts.insert(amounts.end(), values.begin(), values.end());
  }
  plan.number_style = guess_number_style(amounts);

  std::set<std::string> seen;
  for (std::string_view value : column_values(PLAN_TYPE)) {
    if (seen.size() >= MAX_TYPE_VALUES) break;
    std::string text(trim(value));
    // Texts are compared trimmed, as the preview lists them: "MTT" and " MTT " make one entry and
    // count once towards the limit. With a constant type there are no values and the map stays
    // empty.
    if (text.empty() || !seen.insert(text).second) continue;
    // Values that are not type words read as cash games unless they name a
    // tournament; the preview counts them so that the player can check.
    plan.type_map.set(text, usual_type_for(text).value_or(names_a_tournament(text) ? "Tournament" : "Cash"));
  }
  return suggested;
}

}  // namespace varnio
