#include "transfer/mapped_rows.hpp"

#include <cmath>
#include <optional>

#include "base/currencies.hpp"
#include "base/values.hpp"
#include "transfer/import_rows.hpp"
#include "transfer/readers/amount_currency.hpp"
#include "transfer/readers/durations.hpp"
#include "transfer/readers/stakes.hpp"

namespace varnio {

namespace {

const char* name_of(RecordFieldIndex field) { return RECORD_FIELDS[field].name; }

// The plan field of the record's currency.
constexpr size_t PLAN_CURRENCY = [] {
  for (size_t field = 0; field < PLAN_FIELD_COUNT; ++field)
    if (PLAN_RECORD_FIELDS[field] == FIELD_CURRENCY) return field;
  return PLAN_FIELD_COUNT;
}();
static_assert(PLAN_CURRENCY < PLAN_FIELD_COUNT, "the mapped import offers the currency");

// Whether a plan field holds money, whose currency may be written with it.
bool holds_money(size_t plan_field) {
  return plan_field == PLAN_PROFIT ||
         (PLAN_RECORD_FIELDS[plan_field] != NO_RECORD_FIELD && RECORD_FIELDS[PLAN_RECORD_FIELDS[plan_field]].amount);
}

// The plan fields that special steps read; the others are read by their form.
bool read_by_its_own_step(size_t plan_field) {
  if (plan_field == PLAN_CURRENCY) return true;
  switch (plan_field) {
    case PLAN_DATE: case PLAN_TYPE: case PLAN_BUY_IN: case PLAN_CASH_OUT: case PLAN_PROFIT:
    case PLAN_HOURS: case PLAN_DURATION: case PLAN_START: case PLAN_END: case PLAN_BIG_BLIND:
    case PLAN_STAKES: case PLAN_SMALL_BLIND: case PLAN_STRADDLE: case PLAN_FIELD_SIZE:
    case PLAN_ENTRIES: case PLAN_REBUYS:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string quoted_cell(std::string_view text) {
  constexpr size_t LIMIT = 40;
  size_t characters = 0, cut = 0;
  for (; cut < text.size(); ++cut) {
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80 && characters++ == LIMIT) break;
  }
  return "'" + std::string(text.substr(0, cut)) + (cut < text.size() ? "…'" : "'");
}

RowMapper::RowMapper(const ImportPlan& plan, size_t header_cells, std::optional<std::string> player_currency)
    : plan_(plan),
      header_cells_(header_cells),
      type_from_game_(plan.fields[PLAN_TYPE].column && plan.fields[PLAN_TYPE].column == plan.fields[PLAN_GAME].column),
      player_currency_(std::move(player_currency)) {
  for (const FieldSource& source : plan.fields)
    if (source.column && *source.column + 1 > cells_needed_) cells_needed_ = *source.column + 1;
}

bool RowMapper::map(const std::vector<std::string>& cells, RecordValues& record, std::string& reason) {
  Row row{cells, Json::object(), reason};
  return fits_header(row) && take_date(row) && take_type(row) && take_result(row) && take_hours(row) &&
         take_start_time(row) && take_blinds(row) && take_counts(row) && take_other_fields(row) &&
         take_currency(row) && apply_reading_rule(row, record);
}

std::string_view RowMapper::raw_text_of(const Row& row, size_t field) const {
  const FieldSource& source = plan_.fields[field];
  if (source.column) return row.cells[*source.column];
  if (source.constant) return *source.constant;
  return {};
}

std::string_view RowMapper::text_of(const Row& row, size_t field) const { return trim(raw_text_of(row, field)); }

bool RowMapper::fail(Row& row, size_t field, std::string_view text, const std::string& problem) const {
  row.reason = std::string(plan_field_word(field)) + (text.empty() ? "" : " " + quoted_cell(text)) + " " + problem;
  return false;
}

std::optional<std::string> RowMapper::dollar_code() const {
  if (plan_.dollar) return plan_.dollar;
  const Currency* player = player_currency_ ? find_currency(*player_currency_) : nullptr;
  if (player && is_dollar(*player)) return std::string(player->code);
  return std::nullopt;
}

bool RowMapper::amount_currency(Row& row, size_t field, std::string_view text, std::string& number) const {
  AmountCurrency written = currency_of_amount(text);
  number = written.number;
  std::optional<std::string> code;
  if (written.kind == AmountCurrency::Code) code = written.code;
  if (written.kind == AmountCurrency::BareDollar) {
    code = dollar_code();
    if (!code) {
      asks_which_dollar_ = true;
      return fail(row, field, text, "is in dollars: choose which dollar the file's \"$\" stands for");
    }
  }
  if (!code) return true;
  if (row.amount_currency && *row.amount_currency != *code)
    return fail(row, field, text, "is in " + *code + " where another amount of the row is in " + *row.amount_currency);
  row.amount_currency = code;
  return true;
}

bool RowMapper::amount(Row& row, size_t field, const char* member, bool required) const {
  const std::string_view cell = text_of(row, field);
  if (cell.empty()) return required ? fail(row, field, cell, "is empty") : true;
  std::string number;
  if (player_currency_ && holds_money(field) && !amount_currency(row, field, cell, number)) return false;
  const std::string_view text = number.empty() ? cell : std::string_view(number);
  auto value = read_amount(text, plan_.number_style);
  if (!value) return fail(row, field, cell, required ? "is not an amount" : "is not a number");
  row.fields[member] = *value;
  return true;
}

bool RowMapper::whole_number(Row& row, size_t field, const char* member) const {
  std::string_view text = text_of(row, field);
  if (text.empty()) return true;
  auto value = read_amount(text, plan_.number_style);
  if (!value) return fail(row, field, text, "is not a number");
  if (std::trunc(*value) != *value) return fail(row, field, text, "is not a whole number");
  auto whole = whole_part(*value);
  if (!whole) return fail(row, field, text, "is too large");
  row.fields[member] = *whole;
  return true;
}

bool RowMapper::fits_header(Row& row) const {
  const size_t count = row.cells.size();
  if (count < cells_needed_) {
    row.reason = "has " + std::to_string(count) + (count == 1 ? " cell" : " cells") + " where the plan reads " +
                 std::to_string(cells_needed_);
    return false;
  }
  // More cells than headings: a comma inside an unquoted value ("$1,200.00")
  // split it, and every cell after it stands under the wrong heading.
  // Empty cells at the end (a trailing comma) shift nothing.
  for (size_t extra = header_cells_; extra < count; ++extra) {
    if (trim(row.cells[extra]).empty()) continue;
    row.reason = "has " + std::to_string(count) + " cells where the header has " + std::to_string(header_cells_);
    if (plan_.delimiter == ',') row.reason += ": a value with a comma in it (such as $1,200.00) needs quotes";
    return false;
  }
  return true;
}

bool RowMapper::take_date(Row& row) const {
  std::string_view text = text_of(row, PLAN_DATE);
  DateReading date = read_date(text, *plan_.date_order);
  if (date.outcome == DateReading::Empty) return fail(row, PLAN_DATE, "", "is empty");
  if (date.outcome == DateReading::NotReal) return fail(row, PLAN_DATE, text, "is not a real date");
  if (date.outcome == DateReading::Unreadable)
    return fail(row, PLAN_DATE, text, std::string("does not read as ") + date_order_name(*plan_.date_order));
  row.fields[name_of(FIELD_DATE)] = std::move(date.date);
  return true;
}

bool RowMapper::take_type(Row& row) {
  std::string_view text = text_of(row, PLAN_TYPE);
  if (text.empty()) return fail(row, PLAN_TYPE, "", "is empty");
  auto cached = type_cache_.find(std::string(text));
  if (cached == type_cache_.end())
    cached = type_cache_.emplace(std::string(text), plan_.type_map.type_for(text).value_or("")).first;
  if (cached->second.empty()) return fail(row, PLAN_TYPE, text, "is set to be skipped");
  row.fields[name_of(FIELD_TYPE)] = cached->second;
  return true;
}

bool RowMapper::take_result(Row& row) const {
  if (!amount(row, PLAN_BUY_IN, name_of(FIELD_BUY_IN), true)) return false;
  if (plan_.fields[PLAN_CASH_OUT].given()) return amount(row, PLAN_CASH_OUT, name_of(FIELD_CASH_OUT), true);
  if (!amount(row, PLAN_PROFIT, "profit", true)) return false;
  // Rounded to a millionth, so that 0.1 + 0.2 is stored as 0.3.
  const double buy_in = row.fields[name_of(FIELD_BUY_IN)].get<double>();
  row.fields[name_of(FIELD_CASH_OUT)] = round_to(buy_in + row.fields["profit"].get<double>(), 6);
  row.fields.erase("profit");
  return true;
}

bool RowMapper::take_hours(Row& row) const {
  auto given = [&](size_t field) { return plan_.fields[field].given(); };
  if (given(PLAN_HOURS)) return amount(row, PLAN_HOURS, name_of(FIELD_HOURS), false);
  if (given(PLAN_DURATION)) {
    std::string_view text = text_of(row, PLAN_DURATION);
    if (text.empty()) return true;
    auto hours = read_duration(text, plan_.number_style);
    if (!hours) return fail(row, PLAN_DURATION, text, "is not a duration");
    row.fields[name_of(FIELD_HOURS)] = round_to(*hours, 2);
    return true;
  }
  if (!given(PLAN_START) || !given(PLAN_END)) return true;
  std::string_view start_text = text_of(row, PLAN_START), end_text = text_of(row, PLAN_END);
  if (start_text.empty() && end_text.empty()) return true;
  auto start = read_time_of_day(start_text);
  if (!start) return fail(row, PLAN_START, start_text, "is not a time of day");
  auto end = read_time_of_day(end_text);
  if (!end) return fail(row, PLAN_END, end_text, "is not a time of day");
  row.fields[name_of(FIELD_HOURS)] = round_to(hours_between(*start, *end), 2);
  return true;
}

bool RowMapper::take_start_time(Row& row) const {
  std::string_view text = text_of(row, PLAN_START);
  if (text.empty()) return true;
  auto start = read_time_of_day(text);
  if (!start) return fail(row, PLAN_START, text, "is not a time of day");
  row.fields[name_of(FIELD_START_TIME)] = clock_time(*start);
  return true;
}

bool RowMapper::take_blinds(Row& row) const {
  auto given = [&](size_t field) { return plan_.fields[field].given(); };
  if (given(PLAN_BIG_BLIND)) {
    if (!amount(row, PLAN_BIG_BLIND, name_of(FIELD_BIG_BLIND), false)) return false;
  } else if (given(PLAN_STAKES)) {
    std::string_view text = text_of(row, PLAN_STAKES);
    // Stakes that name no blinds (a tournament's "$55 MTT") leave the big blind empty.
    if (auto big_blind = big_blind_of_stakes(text, plan_.number_style)) row.fields[name_of(FIELD_BIG_BLIND)] = *big_blind;
    if (auto stakes = read_stakes(text, plan_.number_style)) {
      if (stakes->small_blind) row.fields[name_of(FIELD_SMALL_BLIND)] = *stakes->small_blind;
      if (stakes->straddle) row.fields[name_of(FIELD_STRADDLE)] = *stakes->straddle;
    }
  }
  // A column of their own says more than the stakes.
  return (!given(PLAN_SMALL_BLIND) || amount(row, PLAN_SMALL_BLIND, name_of(FIELD_SMALL_BLIND), false)) &&
         (!given(PLAN_STRADDLE) || amount(row, PLAN_STRADDLE, name_of(FIELD_STRADDLE), false));
}

bool RowMapper::take_counts(Row& row) const {
  // The field size is cut toward zero, as a spreadsheet's "180.0" means 180.
  if (std::string_view text = text_of(row, PLAN_FIELD_SIZE); !text.empty()) {
    auto value = read_amount(text, plan_.number_style);
    if (!value) return fail(row, PLAN_FIELD_SIZE, text, "is not a number");
    auto whole = whole_part(*value);
    if (!whole) return fail(row, PLAN_FIELD_SIZE, text, "is too large");
    row.fields[name_of(FIELD_FIELD_SIZE)] = *whole;
    // A game's name reads as cash; a field size says this one was a tournament.
    if (type_from_game_ && row.fields[name_of(FIELD_TYPE)] == "Cash") row.fields[name_of(FIELD_TYPE)] = "Tournament";
  }
  if (plan_.fields[PLAN_ENTRIES].given()) return whole_number(row, PLAN_ENTRIES, name_of(FIELD_ENTRIES));
  if (!plan_.fields[PLAN_REBUYS].given()) return true;
  if (!whole_number(row, PLAN_REBUYS, name_of(FIELD_ENTRIES))) return false;
  // Re-entries or rebuys: the entries are one more.
  if (Json& entries = row.fields[name_of(FIELD_ENTRIES)]; !entries.is_null()) entries = entries.get<int64_t>() + 1;
  else row.fields.erase(name_of(FIELD_ENTRIES));
  return true;
}

bool RowMapper::take_other_fields(Row& row) const {
  for (size_t field = 0; field < PLAN_FIELD_COUNT; ++field) {
    if (read_by_its_own_step(field) || !plan_.fields[field].given()) continue;
    const RecordField& stored = RECORD_FIELDS[PLAN_RECORD_FIELDS[field]];
    switch (json_form(stored)) {
      case JsonForm::Text:
        // As written: the reading rule trims what it trims (notes keep their white space).
        if (!text_of(row, field).empty()) row.fields[stored.name] = std::string(raw_text_of(row, field));
        break;
      case JsonForm::Number:
        if (!amount(row, field, stored.name, false)) return false;
        break;
      case JsonForm::Whole:
        if (!whole_number(row, field, stored.name)) return false;
        break;
    }
  }
  return true;
}

bool RowMapper::take_currency(Row& row) const {
  const std::string_view text = text_of(row, PLAN_CURRENCY);
  std::optional<std::string> column;
  if (!text.empty()) {
    column = text == "$" ? dollar_code() : currency_code_of(text);
    if (!column && text == "$") {
      asks_which_dollar_ = true;
      return fail(row, PLAN_CURRENCY, text, "is a dollar: choose which dollar the file's \"$\" stands for");
    }
    if (!column) return fail(row, PLAN_CURRENCY, text, "is not a currency code such as EUR or USD");
  }
  if (column && row.amount_currency && *column != *row.amount_currency)
    return fail(row, PLAN_CURRENCY, text, "differs from the " + *row.amount_currency + " the amounts are written in");
  if (column || row.amount_currency) row.fields[name_of(FIELD_CURRENCY)] = column ? *column : *row.amount_currency;
  return true;
}

bool RowMapper::apply_reading_rule(Row& row, RecordValues& record) const {
  try {
    record = record_values(row.fields);
    return true;
  } catch (const ValidationError& refusal) {
    row.reason = reason_of(row, refusal);
    return false;
  }
}

std::string RowMapper::reason_of(const Row& row, const ValidationError& refusal) const {
  std::string message = refusal.what();
  if (!message.empty() && message.back() == '.') message.pop_back();
  // "Hours must not be negative." of the cell '-2': "hours '-2' must not be negative".
  for (size_t field = 0; field < PLAN_FIELD_COUNT; ++field) {
    if (PLAN_RECORD_FIELDS[field] == NO_RECORD_FIELD) continue;
    const RecordField& stored = RECORD_FIELDS[PLAN_RECORD_FIELDS[field]];
    const std::string label = std::string(stored.label) + " ";
    if (refusal.field() != stored.name || message.compare(0, label.size(), label) != 0) continue;
    // A rule between two fields is about the pair, not the one cell.
    std::string_view text = refusal.code() == error_code::CONFLICT ? std::string_view() : text_of(row, field);
    return std::string(plan_field_word(field)) + (text.empty() ? "" : " " + quoted_cell(text)) + " " +
           message.substr(label.size());
  }
  // "A tag must not hold a comma or a semicolon." as "a tag must ...".
  if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z') message[0] = static_cast<char>(message[0] - 'A' + 'a');
  return message;
}

}  // namespace varnio
