#include "transfer/import_mapped.hpp"

#include <map>
#include <stdexcept>

#include "base/result.hpp"
#include "base/values.hpp"
#include "transfer/csv_delimiter.hpp"
#include "transfer/csv_reader.hpp"
#include "transfer/import_csv.hpp"
#include "transfer/import_header.hpp"
#include "transfer/import_insert.hpp"
#include "transfer/import_plan.hpp"
#include "transfer/import_rows.hpp"
#include "transfer/mapped_rows.hpp"
#include "base/currencies.hpp"
#include "store/db.hpp"
#include "store/player_currency.hpp"
#include "store/records.hpp"

namespace varnio {

namespace {

constexpr size_t PREVIEW_ROWS = 20;
constexpr size_t LISTED_SKIPS = 20;
constexpr size_t PREVIEW_CELL_CHARACTERS = 200;
constexpr size_t MAX_TYPE_VALUES = 50;

// The delimiter a plan names, if it names a valid one.
std::optional<char> plan_delimiter(const Json& plan) {
  // Anything but the three known texts, null included, counts as no delimiter here; refusing a
  // wrong one is left to plan_from_json.
  if (!plan.is_object() || !plan.contains("delimiter")) return std::nullopt;
  const Json& d = plan["delimiter"];
  if (d == ",") return ',';
  if (d == ";") return ';';
  if (d == "\t") return '\t';
  return std::nullopt;
}

// A cell as the preview shows it: at most 200 characters.
std::string preview_cell(const std::string& text) {
  size_t characters = 0, cut = 0;
  // Only bytes that start a UTF-8 character are counted, so the cut falls before the 201st
  // character and never inside one: 201 two-byte characters are cut at byte 400, while exactly 200
  // run to the end and come back whole, without the ellipsis.
  for (; cut < text.size(); ++cut)
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80 && characters++ == PREVIEW_CELL_CHARACTERS) break;
  return cut < text.size() ? text.substr(0, cut) + "…" : text;
}

Json preview_cells(const std::vector<std::string>& cells) {
  Json out = Json::array();
  for (const auto& cell : cells) out.push_back(preview_cell(cell));
  return out;
}

// A record as the preview shows it: its fields in the order of the export.
Json record_json(const RecordValues& record) {
  const auto values = record_field_values(record);
  Json json = object_with_room(values.size());
  // emplace_back appends without looking for an equal key, so the loop alone sets the order and
  // must bring each name only once.
  auto& members = json.get_ref<Json::object_t&>();
  for (size_t field : export_field_order()) members.emplace_back(RECORD_FIELDS[field].name, values[field]);
  return json;
}

Json skip_json(size_t row, const std::string& reason) { return Json{{"row", row}, {"reason", reason}}; }

// The own-layout import (import_from_csv) reads the file as it is: the header names the four fields
// it needs (comma-separated), and the dates of the first rows are written
// YYYY-MM-DD.
bool own_layout(const std::vector<CsvRecord>& records, char delimiter) {
  if (records.empty() || delimiter != ',') return false;
  FieldSources sources = map_header(records.front());
  if (!sources[FIELD_DATE] || !sources[FIELD_TYPE] || !sources[FIELD_BUY_IN] || !sources[FIELD_CASH_OUT]) return false;
  const size_t date_column = *sources[FIELD_DATE];
  // Blank or short records and empty dates do not speak against the layout, but they use up places
  // among the 20.
  for (size_t r = 1; r < records.size() && r <= PREVIEW_ROWS; ++r) {
    if (date_column >= records[r].size()) continue;
    std::string_view date = trim(records[r][date_column]);
    if (!date.empty() && !is_date_form(date)) return false;
  }
  return true;
}

// The player's currency of the log at `db_file`; none without a log.
std::optional<std::string> player_currency_of(const std::string& db_file) {
  if (db_file.empty()) return std::nullopt;
  Connection conn = get_conn(db_file);
  return get_player_currency(conn);
}

// The preview's question when a "$" alone could be any dollar: the dollars to choose from.
Json dollar_question() {
  Json choices = Json::array();
  for (const Currency* dollar : dollar_currencies())
    choices.push_back({{"code", dollar->code}, {"name", dollar->name}});
  return Json{{"choices", std::move(choices)}};
}

}  // namespace

Json preview_csv(const std::string& path, const Json& given_plan, const std::string& db_file) {
  // Null asks for a suggested plan; anything else than a plan is refused
  // (plan_from_json words why), not answered with a preview of no plan.
  if (!given_plan.is_null() && !given_plan.is_object()) plan_from_json(given_plan, 0);
  const std::string text = read_csv_file_text(path);
  const char delimiter = plan_delimiter(given_plan).value_or(detect_delimiter(text));
  const std::vector<CsvRecord> records = read_csv(text, delimiter);
  static const std::vector<std::string> no_header;
  const std::vector<std::string>& header = records.empty() ? no_header : records.front();

  Json preview = Json::object();
  preview["delimiter"] = std::string(1, delimiter);
  preview["header"] = preview_cells(header);
  Json rows = Json::array();
  size_t row_count = 0;
  for (size_t r = 1; r < records.size(); ++r) {
    if (records[r].empty()) continue;  // a blank line is not a row
    if (row_count++ < PREVIEW_ROWS) rows.push_back(preview_cells(records[r]));
  }
  preview["rows"] = std::move(rows);
  preview["row_count"] = row_count;
  preview["own_layout"] = own_layout(records, delimiter);

  SuggestedPlan suggested = suggest_plan(records, delimiter);
  preview["date_order_ambiguous"] = suggested.date_order_ambiguous;
  preview["plan"] = given_plan.is_null() ? plan_to_json(suggested.plan) : given_plan;

  std::optional<ImportPlan> plan;
  try {
    plan = plan_from_json(preview["plan"], header.size());
    preview["plan_error"] = nullptr;
  } catch (const std::exception& e) {
    preview["plan_error"] = e.what();
  }

  // The distinct game-type texts, for the value map, each with its rows and
  // whether it is a word for cash or tournament (the others are read by the
  // plan's choice, Cash unless the player says otherwise).
  Json type_values = Json::array();
  if (plan && plan->fields[PLAN_TYPE].column) {
    size_t column = *plan->fields[PLAN_TYPE].column;
    std::map<std::string_view, size_t> listed;  // value → its place in type_values
    for (size_t r = 1; r < records.size(); ++r) {
      if (column >= records[r].size()) continue;
      std::string_view value = trim(records[r][column]);
      if (value.empty()) continue;
      auto it = listed.find(value);
      if (it != listed.end()) {
        type_values[it->second]["rows"] = type_values[it->second]["rows"].get<size_t>() + 1;
        continue;
      }
      if (listed.size() == MAX_TYPE_VALUES) continue;
      listed.emplace(value, type_values.size());
      type_values.push_back({{"value", preview_cell(std::string(value))},
                             {"type", plan->type_map.type_for(value).value_or("")},
                             {"rows", 1},
                             {"known", usual_type_for(value).has_value() || names_a_tournament(value)}});
    }
  }
  preview["type_values"] = std::move(type_values);

  size_t would_import = 0, would_skip = 0, duplicates = 0;
  bool asks_dollar = false;
  Json skipped_rows = Json::array();
  Json previewed = Json::array();
  if (plan) {
    std::optional<Connection> log;
    std::optional<LiveRecordIndex> live;
    if (!db_file.empty()) live.emplace(log.emplace(db_file));
    RowMapper mapper(*plan, header.size(), player_currency_of(db_file));
    RecordValues record;
    std::string reason;
    size_t shown = 0;
    for (size_t r = 1; r < records.size(); ++r) {
      if (records[r].empty()) continue;
      bool read = mapper.map(records[r], record, reason);
      if (read) {
        ++would_import;
        if (live && live->size() && live->contains(record)) ++duplicates;
      } else if (++would_skip <= LISTED_SKIPS) skipped_rows.push_back(skip_json(r + 1, reason));
      if (shown++ < PREVIEW_ROWS) previewed.push_back(read ? record_json(record) : Json{{"skipped", reason}});
    }
    asks_dollar = mapper.asks_which_dollar();
  }
  preview["would_import"] = would_import;
  preview["would_skip"] = would_skip;
  preview["skipped_rows"] = std::move(skipped_rows);
  preview["records"] = std::move(previewed);
  preview["duplicates"] = duplicates;
  // Only when the file asks it, so that a preview of a file without a "$"
  // alone is the one it always was.
  if (asks_dollar) preview["dollar_question"] = dollar_question();
  return preview;
}

Json import_csv_mapped(const std::string& db_file, const std::string& path, const Json& plan_json,
                       const std::function<void(const std::string&)>& nudge, const ImportOptions& options) {
  try {
    // The file's text is held once and its records are read one at a time
    // while they are inserted: memory grows with the file, not with the
    // records made of it.
    const std::string text = read_csv_file_text(path);
    CsvRecordReader records(text, plan_delimiter(plan_json).value_or(','));
    CsvRecord header, cells;
    const size_t column_count = records.next(header) ? header.size() : 0;
    const ImportPlan plan = plan_from_json(plan_json, column_count);

    Json skipped_rows = Json::array();
    int64_t skipped = 0;
    RowMapper mapper(plan, column_count, player_currency_of(db_file));
    std::string reason;
    size_t r = 0;  // the record's place after the header
    ImportCounts counts = insert_records(
        db_file,
        [&](RecordValues& record) {
          do {
            if (!records.next(cells)) return NextRow::End;
            ++r;
          } while (cells.empty());  // a blank line is not a row
          if (mapper.map(cells, record, reason)) return NextRow::Record;
          if (++skipped <= static_cast<int64_t>(LISTED_SKIPS)) skipped_rows.push_back(skip_json(r + 1, reason));
          return NextRow::Skipped;
        },
        nudge, options);
    // "duplicates" stays the last member, after the list this import adds; a
    // column map reads no wallets, so none are made.
    Json result = import_result(counts);
    result.erase("duplicates");
    result.erase("wallets_created");
    return with_members(result, {{"skipped_rows", std::move(skipped_rows)}, {"duplicates", counts.duplicates}});
  } catch (const std::exception& e) {
    return import_failure(e.what());
  }
}

}  // namespace varnio
