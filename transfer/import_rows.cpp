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

// The files' readers only turn a file's value into the value the reading
// rule of the page's writes takes (store/records.hpp record_values); that
// rule decides whether the row is a record.

// type, location and date: text is trimmed; a numeric zero is a blank cell
// of some programs, read as no value.
Json text_value(const Json& v) {
  if (v.is_string()) return std::string(trim(v.get_ref<const std::string&>()));
  if (v.is_number() && v.get<double>() == 0.0) return nullptr;
  return v;
}

// `field_size`: a number cut toward zero, as a whole number. An integer
// from a database is taken exactly as it is; one that no SQLite integer can
// hold marks the record instead.
Json field_size_value(const Json& v, ImportRecord& record) {
  // An unsigned value beyond INT64_MAX goes the way of any too large number below.
  bool fits_signed = !v.is_number_unsigned() || v.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX);
  if (v.is_number_integer() && fits_signed) return v;
  std::optional<double> number;
  if (v.is_number()) number = v.get<double>();
  else if (v.is_string()) number = parse_decimal(v.get_ref<const std::string&>());
  if (!number || !std::isfinite(*number)) return v;  // the rule words why it is not a whole number
  if (auto whole = whole_part(*number)) return *whole;
  record.field_size_too_large = true;
  return nullptr;
}

// The start time as a write reads it, or else the time of day that another
// program's file may write with a date or in 12-hour form ("2024-05-01
// 19:30", "7:30 PM"), so that such a file keeps its rows.
Json start_time_value(const Json& v) {
  if (!v.is_string() || read_start_time(v.get_ref<const std::string&>())) return v;
  auto minutes = read_time_of_day(v.get_ref<const std::string&>());
  return minutes ? Json(clock_time(*minutes)) : v;
}

// When and how a copied database logged its record: taken when it reads as
// the log writes it, otherwise left out (the import then logs the record as
// imported), so that a row is never lost over it.
bool readable_logged_value(size_t field, const Json& v) {
  if (field != FIELD_LOGGED_AT && field != FIELD_LOGGED_HOW) return true;
  if (!v.is_string()) return false;
  const std::string& text = v.get_ref<const std::string&>();
  if (field == FIELD_LOGGED_AT) return is_logged_at_form(text);
  return text == LOGGED_ENTERED || text == LOGGED_TIMER || text == LOGGED_IMPORTED;
}

// The row as the members of a record object; the wallet is left out, since
// a file names it by its name (see below).
Json record_object_of(const RawRow& row, ImportRecord& record) {
  Json fields = Json::object();
  for (size_t field = 0; field < RECORD_FIELDS.size(); ++field) {
    const auto& slot = row.fields[field];
    if (!slot || !present(*slot) || field == FIELD_WALLET || !readable_logged_value(field, *slot)) continue;
    Json value = field == FIELD_TYPE || field == FIELD_LOCATION || field == FIELD_DATE ? text_value(*slot)
                 : field == FIELD_FIELD_SIZE                                          ? field_size_value(*slot, record)
                 : field == FIELD_START_TIME                                          ? start_time_value(*slot)
                                                                                      : *slot;
    if (!value.is_null()) fields[RECORD_FIELDS[field].name] = std::move(value);
  }
  return fields;
}

}  // namespace

std::optional<int64_t> whole_part(double value) {
  double cut = std::trunc(value);
  // 2^63 itself does not fit; every double below it in magnitude does.
  if (!(cut >= -9223372036854775808.0 && cut < 9223372036854775808.0)) return std::nullopt;
  return static_cast<int64_t>(cut);
}

bool present(const Json& v) {
  if (v.is_null()) return false;
  if (v.is_string()) return !trim(v.get_ref<const std::string&>()).empty();
  return true;  // numbers, truth values and blobs always have a non-empty text form
}

std::optional<ImportRecord> normalize_row(const RawRow& row) {
  try {
    ImportRecord record;
    static_cast<RecordValues&>(record) = record_values(record_object_of(row, record));
    // A file names the wallet by its name; the insert step puts the wallet's
    // uuid in its place (see import_wallets.hpp).
    if (const auto& wallet = row.fields[FIELD_WALLET]; wallet && present(*wallet)) {
      if (!wallet->is_string()) return std::nullopt;
      record.wallet = wallet_values(Json{{"name", *wallet}, {"kind", "other"}}).name;
    }
    return record;
  } catch (const std::exception&) {
    return std::nullopt;  // a refusal of the reading rule, or anything unexpected: the row is invalid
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
