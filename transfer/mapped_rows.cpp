#include "transfer/mapped_rows.hpp"

#include <cmath>
#include <optional>

#include "base/errors.hpp"
#include "base/values.hpp"
#include "transfer/readers/durations.hpp"
#include "transfer/readers/stakes.hpp"

namespace varnio {

std::string quoted_cell(std::string_view text) {
  constexpr size_t LIMIT = 40;
  size_t characters = 0, cut = 0;
  for (; cut < text.size(); ++cut) {
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80 && characters++ == LIMIT) break;
  }
  return "'" + std::string(text.substr(0, cut)) + (cut < text.size() ? "…'" : "'");
}

RowMapper::RowMapper(const ImportPlan& plan, size_t header_cells)
    : plan_(plan),
      header_cells_(header_cells),
      type_from_game_(plan.fields[PLAN_TYPE].column && plan.fields[PLAN_TYPE].column == plan.fields[PLAN_GAME].column) {
  for (const FieldSource& source : plan.fields)
    if (source.column && *source.column + 1 > cells_needed_) cells_needed_ = *source.column + 1;
}

bool RowMapper::map(const std::vector<std::string>& cells, RecordValues& record, std::string& reason) {
  if (cells.size() < cells_needed_) {
    reason = "has " + std::to_string(cells.size()) + (cells.size() == 1 ? " cell" : " cells") + " where the plan reads " +
             std::to_string(cells_needed_);
    return false;
  }
  // More cells than headings: a comma inside an unquoted value ("$1,200.00")
  // split it, and every cell after it stands under the wrong heading.
  // Empty cells at the end (a trailing comma) shift nothing.
  for (size_t extra = header_cells_; extra < cells.size(); ++extra) {
    if (trim(cells[extra]).empty()) continue;
    reason = "has " + std::to_string(cells.size()) + " cells where the header has " + std::to_string(header_cells_);
    if (plan_.delimiter == ',') reason += ": a value with a comma in it (such as $1,200.00) needs quotes";
    return false;
  }
  auto text_of = [&](size_t field) -> std::string_view {
    const FieldSource& source = plan_.fields[field];
    if (source.column) return trim(cells[*source.column]);
    if (source.constant) return trim(*source.constant);
    return {};
  };
  auto given = [&](size_t field) { return plan_.fields[field].given(); };
  auto fail = [&](size_t field, std::string_view text, const char* problem) {
    reason = std::string(plan_field_word(field)) + (text.empty() ? "" : " " + quoted_cell(text)) + " " + problem;
    return false;
  };
  // A required amount.
  auto amount = [&](size_t field, double& out) {
    std::string_view text = text_of(field);
    if (text.empty()) return fail(field, text, "is empty");
    auto value = read_amount(text, plan_.number_style);
    if (!value) return fail(field, text, "is not an amount");
    out = *value;
    return true;
  };
  // An optional amount: empty leaves it unset.
  auto optional_amount = [&](size_t field, std::optional<double>& out) {
    std::string_view text = text_of(field);
    if (text.empty()) return true;
    out = read_amount(text, plan_.number_style);
    return out ? true : fail(field, text, "is not a number");
  };

  std::string_view date_text = text_of(PLAN_DATE);
  DateReading date = read_date(date_text, *plan_.date_order);
  if (date.outcome == DateReading::Empty) return fail(PLAN_DATE, "", "is empty");
  if (date.outcome == DateReading::NotReal) return fail(PLAN_DATE, date_text, "is not a real date");
  if (date.outcome == DateReading::Unreadable)
    return fail(PLAN_DATE, date_text, (std::string("does not read as ") + date_order_name(*plan_.date_order)).c_str());
  record.date = std::move(date.date);

  std::string_view type_text = text_of(PLAN_TYPE);
  if (type_text.empty()) return fail(PLAN_TYPE, "", "is empty");
  auto cached = type_cache_.find(std::string(type_text));
  if (cached == type_cache_.end())
    cached = type_cache_.emplace(std::string(type_text), plan_.type_map.type_for(type_text).value_or("")).first;
  if (cached->second.empty()) return fail(PLAN_TYPE, type_text, "is set to be skipped");
  record.type = cached->second;

  if (!amount(PLAN_BUY_IN, record.buy_in)) return false;
  if (given(PLAN_CASH_OUT)) {
    if (!amount(PLAN_CASH_OUT, record.cash_out)) return false;
  } else {
    double profit = 0;
    if (!amount(PLAN_PROFIT, profit)) return false;
    // Rounded to a millionth, so that 0.1 + 0.2 is stored as 0.3.
    record.cash_out = round_to(record.buy_in + profit, 6);
  }
  record.location = std::string(text_of(PLAN_LOCATION));

  record.hours.reset();
  if (given(PLAN_HOURS)) {
    if (!optional_amount(PLAN_HOURS, record.hours)) return false;
    if (record.hours && *record.hours < 0) return fail(PLAN_HOURS, text_of(PLAN_HOURS), "is below 0");
  } else if (given(PLAN_DURATION)) {
    std::string_view text = text_of(PLAN_DURATION);
    if (!text.empty()) {
      auto hours = read_duration(text, plan_.number_style);
      if (!hours) return fail(PLAN_DURATION, text, "is not a duration");
      record.hours = round_to(*hours, 2);
    }
  } else if (given(PLAN_START) && given(PLAN_END)) {
    std::string_view start_text = text_of(PLAN_START), end_text = text_of(PLAN_END);
    if (!start_text.empty() || !end_text.empty()) {
      auto start = read_time_of_day(start_text);
      if (!start) return fail(PLAN_START, start_text, "is not a time of day");
      auto end = read_time_of_day(end_text);
      if (!end) return fail(PLAN_END, end_text, "is not a time of day");
      record.hours = round_to(hours_between(*start, *end), 2);
    }
  }

  record.start_time.reset();
  if (std::string_view start_text = text_of(PLAN_START); !start_text.empty()) {
    auto start = read_time_of_day(start_text);
    if (!start) return fail(PLAN_START, start_text, "is not a time of day");
    record.start_time = clock_time(*start);
  }

  record.big_blind.reset();
  if (given(PLAN_BIG_BLIND)) {
    if (!optional_amount(PLAN_BIG_BLIND, record.big_blind)) return false;
  } else if (given(PLAN_STAKES)) {
    // Stakes that name no blinds (a tournament's "$55 MTT") leave the big blind empty.
    record.big_blind = big_blind_of_stakes(text_of(PLAN_STAKES), plan_.number_style);
  }

  record.field_size.reset();
  std::optional<double> field_size;
  if (!optional_amount(PLAN_FIELD_SIZE, field_size)) return false;
  if (field_size) {
    double cut = std::trunc(*field_size);
    if (!(cut >= -9223372036854775808.0 && cut < 9223372036854775808.0))
      return fail(PLAN_FIELD_SIZE, text_of(PLAN_FIELD_SIZE), "is too large");
    record.field_size = static_cast<int64_t>(cut);
  }
  // A game's name reads as cash; a field size says this one was a tournament.
  if (type_from_game_ && record.field_size && record.type == "Cash") record.type = "Tournament";

  std::string_view game = text_of(PLAN_GAME);
  if (character_count(game) > MAX_GAME_CHARACTERS) return fail(PLAN_GAME, game, "is longer than 40 characters");
  record.game = game.empty() ? std::nullopt : std::optional<std::string>(game);

  record.expenses.reset();
  if (!optional_amount(PLAN_EXPENSES, record.expenses)) return false;
  if (record.expenses && *record.expenses < 0) return fail(PLAN_EXPENSES, text_of(PLAN_EXPENSES), "is negative");

  // Notes are kept as written, white space and line breaks included.
  const FieldSource& notes = plan_.fields[PLAN_NOTES];
  std::string_view notes_text = notes.column ? std::string_view(cells[*notes.column])
                                : notes.constant ? std::string_view(*notes.constant)
                                                 : std::string_view();
  if (character_count(notes_text) > MAX_NOTES_CHARACTERS)
    return fail(PLAN_NOTES, "", "are longer than 10,000 characters");
  record.notes = trim(notes_text).empty() ? std::nullopt : std::optional<std::string>(notes_text);
  return map_play_details(text_of, record, reason);
}

bool RowMapper::map_play_details(const std::function<std::string_view(size_t)>& text_of, RecordValues& record,
                                 std::string& reason) const {
  auto given = [&](size_t field) { return plan_.fields[field].given(); };
  auto fail = [&](size_t field, std::string_view text, const char* problem) {
    reason = std::string(plan_field_word(field)) + " " + quoted_cell(text) + " " + problem;
    return false;
  };
  // The details as the page would send them; their rules are the page's.
  Json details = Json::object();
  auto number = [&](size_t field, const char* member, bool whole) {
    std::string_view text = text_of(field);
    if (text.empty()) return true;
    auto value = read_amount(text, plan_.number_style);
    if (!value) return fail(field, text, "is not a number");
    if (whole && std::trunc(*value) != *value) return fail(field, text, "is not a whole number");
    details[member] = *value;
    return true;
  };
  if (given(PLAN_STAKES) && !given(PLAN_BIG_BLIND)) {
    if (auto stakes = read_stakes(text_of(PLAN_STAKES), plan_.number_style)) {
      if (stakes->small_blind) details["small_blind"] = *stakes->small_blind;
      if (stakes->straddle) details["straddle"] = *stakes->straddle;
    }
  }
  if (given(PLAN_SMALL_BLIND) && !number(PLAN_SMALL_BLIND, "small_blind", false)) return false;
  if (given(PLAN_STRADDLE) && !number(PLAN_STRADDLE, "straddle", false)) return false;
  if (!number(PLAN_FINISH_POSITION, "finish_position", true)) return false;
  if (given(PLAN_ENTRIES)) {
    if (!number(PLAN_ENTRIES, "entries", true)) return false;
  } else if (given(PLAN_REBUYS)) {
    if (!number(PLAN_REBUYS, "entries", true)) return false;
    if (details.contains("entries")) details["entries"] = details["entries"].get<double>() + 1;
  }
  if (!number(PLAN_ADDONS, "addons", true)) return false;
  if (!number(PLAN_BOUNTIES, "bounties", false)) return false;
  if (std::string_view tags = text_of(PLAN_TAGS); !tags.empty()) details["tags"] = std::string(tags);
  try {
    static_cast<PlayDetails&>(record) =
        read_play_details(details, PlayContext{record.cash_out, record.big_blind, record.field_size});
  } catch (const ValidationError& e) {
    // "Bounties must not be more than the cash-out." as the reason of the row: "bounties must ...".
    std::string message = e.what();
    if (!message.empty() && message.back() == '.') message.pop_back();
    if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z')
      message[0] = static_cast<char>(message[0] - 'A' + 'a');
    reason = message;
    return false;
  }
  return true;
}

}  // namespace varnio
