#include "transfer/import_rows.hpp"

#include <cmath>

#include "base/clock.hpp"
#include "base/result.hpp"
#include "base/values.hpp"
#include "store/db.hpp"
#include "transfer/readers/durations.hpp"
#include "store/records.hpp"
#include "store/wallets.hpp"

namespace varnio {

namespace {

const Json* value_of(const RawRow& row, ImportField field) {
  const auto& slot = row.fields[field];
  return slot ? &*slot : nullptr;
}

// type, location and date: absent, null, empty text or a numeric zero give
// empty text; other text is trimmed; anything else makes the row invalid.
std::optional<std::string> text_field(const Json* v) {
  if (!v || v->is_null()) return std::string();
  if (v->is_string()) return std::string(trim(v->get_ref<const std::string&>()));
  if (v->is_number() && v->get<double>() == 0.0) return std::string();
  return std::nullopt;
}

// A number by the reading rule, or nothing.
std::optional<double> number_of(const Json& v) {
  if (v.is_number()) {
    double number = v.get<double>();
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
  }
  if (v.is_string()) return parse_decimal(v.get_ref<const std::string&>());
  return std::nullopt;
}

// `hours` and `big_blind`: null unless present; present but unreadable fails the row.
bool optional_number(const Json* v, std::optional<double>& out) {
  if (!v || !present(*v)) return true;
  out = number_of(*v);
  return out.has_value();
}

// `field_size`: read as a number and cut toward zero. An integer from a
// database is taken exactly as it is.
bool field_size_of(const Json* v, ImportRecord& record) {
  if (!v || !present(*v)) return true;
  // An unsigned value beyond INT64_MAX goes the way of any too large number below.
  bool fits_signed = !v->is_number_unsigned() || v->get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX);
  if (v->is_number_integer() && fits_signed) {
    record.field_size = v->get<int64_t>();
    return true;
  }
  auto number = number_of(*v);
  if (!number) return false;
  double cut = std::trunc(*number);
  // 2^63 itself does not fit; every double below it in magnitude does.
  if (cut >= -9223372036854775808.0 && cut < 9223372036854775808.0) {
    record.field_size = static_cast<int64_t>(cut);
  } else {
    record.field_size_too_large = true;
  }
  return true;
}

// The start time as a write reads it, or else the time of day that another
// program's file may write with a date or in 12-hour form ("2024-05-01
// 19:30", "7:30 PM"), so that such a file keeps its rows.
std::optional<std::string> import_start_time(const Json& v) {
  try {
    return read_start_time_value(v);
  } catch (const std::exception&) {
    auto minutes = v.is_string() ? read_time_of_day(v.get_ref<const std::string&>()) : std::nullopt;
    if (!minutes) throw;
    return clock_time(*minutes);
  }
}

}  // namespace

bool present(const Json& v) {
  if (v.is_null()) return false;
  if (v.is_string()) return !trim(v.get_ref<const std::string&>()).empty();
  return true;  // numbers, truth values and blobs always have a non-empty text form
}

std::optional<ImportRecord> normalize_row(const RawRow& row) {
  try {
    ImportRecord record;
    auto type = text_field(value_of(row, FIELD_TYPE));
    auto location = text_field(value_of(row, FIELD_LOCATION));
    auto date = text_field(value_of(row, FIELD_DATE));
    if (!type || !location || !date) return std::nullopt;

    // The record check of the page's own writes, on the trimmed texts and the
    // amounts as they are.
    Json check = Json::object();
    check["type"] = *type;
    check["date"] = *date;
    if (const Json* v = value_of(row, FIELD_BUY_IN)) check["buy_in"] = *v;
    if (const Json* v = value_of(row, FIELD_CASH_OUT)) check["cash_out"] = *v;
    validate_record_fields(check);

    auto buy_in = number_of(check["buy_in"]);
    auto cash_out = number_of(check["cash_out"]);
    if (!buy_in || !cash_out) return std::nullopt;
    record.type = std::move(*type);
    record.location = std::move(*location);
    record.date = std::move(*date);
    record.buy_in = *buy_in;
    record.cash_out = *cash_out;
    if (!optional_number(value_of(row, FIELD_HOURS), record.hours)) return std::nullopt;
    if (record.hours && *record.hours < 0) return std::nullopt;  // no time is played backwards
    if (!optional_number(value_of(row, FIELD_BIG_BLIND), record.big_blind)) return std::nullopt;
    if (!field_size_of(value_of(row, FIELD_FIELD_SIZE), record)) return std::nullopt;
    // The details follow the rules of the page's writes; one that breaks
    // them makes the row invalid, as an unreadable amount does.
    static const Json absent;
    auto detail = [&](ImportField field) -> const Json& {
      const Json* v = value_of(row, field);
      return v ? *v : absent;
    };
    record.game = read_game(detail(FIELD_GAME));
    record.start_time = import_start_time(detail(FIELD_START_TIME));
    record.expenses = read_expenses(detail(FIELD_EXPENSES));
    record.notes = read_notes(detail(FIELD_NOTES));
    Json play = Json::object();
    for (size_t field = FIELD_SMALL_BLIND; field <= FIELD_TAGS; ++field)
      if (const Json* v = value_of(row, static_cast<ImportField>(field)); v && present(*v))
        play[RECORD_FIELDS[field].name] = *v;
    static_cast<PlayDetails&>(record) =
        read_play_details(play, PlayContext{record.cash_out, record.big_blind, record.field_size});
    // A file names the wallet by its name; the insert step puts the wallet's
    // uuid in its place (see import_wallets.hpp).
    if (const Json* v = value_of(row, FIELD_WALLET); v && present(*v)) {
      if (!v->is_string()) return std::nullopt;
      record.wallet = wallet_values(Json{{"name", *v}, {"kind", "other"}}).name;
    }
    return record;
  } catch (const std::exception&) {
    return std::nullopt;  // a failed check, or anything unexpected: the row is invalid
  }
}

ImportCounts insert_rows(const std::string& db_file, const std::vector<RawRow>& rows,
                          const std::function<void(const std::string&)>& nudge, const ImportOptions& options) {
  size_t at = 0;
  return insert_rows(
      db_file,
      [&](RawRow& row) {
        if (at == rows.size()) return false;
        row = rows[at++];
        return true;
      },
      nudge, options);
}

ImportCounts insert_rows(const std::string& db_file, const RowSource& next,
                          const std::function<void(const std::string&)>& nudge, const ImportOptions& options) {
  int64_t row_number = 0;
  return insert_records(
      db_file,
      [&](RecordValues& stored) {
        RawRow row;
        if (!next(row)) return NextRow::End;
        ++row_number;
        auto record = normalize_row(row);
        if (!record) return NextRow::Skipped;
        if (record->field_size_too_large)
          throw IntegerTooLarge("Field size in row " + std::to_string(row_number) +
                                " is too large: a whole number must lie between -9223372036854775808 and "
                                "9223372036854775807.");
        stored = std::move(static_cast<RecordValues&>(*record));
        return NextRow::Record;
      },
      nudge, options);
}

Json import_result(const ImportCounts& counts) {
  return ok_result({{"imported", counts.imported},
                    {"skipped", counts.skipped},
                    {"duplicates", counts.duplicates},
                    {"wallets_created", counts.wallets_created}});
}

Json import_failure(const std::string& message) { return error_result(message); }

}  // namespace varnio
