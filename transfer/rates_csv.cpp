#include "transfer/rates_csv.hpp"

#include <optional>
#include <vector>

#include "base/currencies.hpp"
#include "base/errors.hpp"
#include "base/result.hpp"
#include "base/values.hpp"
#include "store/rates.hpp"
#include "store/safety_copy.hpp"
#include "transfer/csv_reader.hpp"
#include "transfer/import_csv.hpp"
#include "transfer/readers/name_key.hpp"

namespace varnio {

namespace {

constexpr size_t ERRORS_LISTED = 20;

// One rate a row gives, before its reading rule: the cells as text.
struct RateCells {
  std::string date, currency, rate;
};

// Where a layout finds its rates in each row.
struct Layout {
  const char* name;
  size_t date_at = 0;
  // The plain list: its currency and rate columns.
  std::optional<size_t> currency_at, rate_at;
  // The bank's history: each column of a known code other than the euro.
  std::vector<std::pair<size_t, std::string>> code_columns;
  Json currencies_skipped = Json::array();
};

std::optional<size_t> column_named(const CsvRecord& header, std::string_view key) {
  for (size_t i = 0; i < header.size(); ++i)
    if (name_key(header[i]) == key) return i;
  return std::nullopt;
}

// The layout of the header, or nothing when it is neither.
std::optional<Layout> layout_of(const CsvRecord& header) {
  std::optional<size_t> date = column_named(header, "date");
  if (!date) return std::nullopt;
  std::optional<size_t> currency = column_named(header, "currency"), rate = column_named(header, "rate");
  if (currency && rate) return Layout{"plain", *date, currency, rate, {}};
  Layout bank{"ecb", *date, std::nullopt, std::nullopt, {}};
  for (size_t i = 0; i < header.size(); ++i) {
    if (i == *date) continue;
    std::string code(trim(header[i]));
    if (code.empty()) continue;  // the empty column after the last
    if (find_currency(code) && code != BASE_CURRENCY) bank.code_columns.emplace_back(i, code);
    else bank.currencies_skipped.push_back(code);
  }
  if (bank.code_columns.empty()) return std::nullopt;
  return bank;
}

const std::string& cell(const CsvRecord& row, size_t at) {
  static const std::string none;
  return at < row.size() ? row[at] : none;
}

// The rates of one row; a cell without a rate ("N/A", empty) gives none.
std::vector<RateCells> rates_of(const Layout& layout, const CsvRecord& row) {
  std::string date(trim(cell(row, layout.date_at)));
  std::vector<RateCells> rates;
  if (layout.currency_at) {
    std::string written(trim(cell(row, *layout.currency_at)));
    // A code in any letter case, as a person types it in a plain list.
    std::string code = currency_code_of(written).value_or(written);
    rates.push_back({date, code, std::string(trim(cell(row, *layout.rate_at)))});
    return rates;
  }
  for (const auto& [at, code] : layout.code_columns) {
    std::string rate(trim(cell(row, at)));
    if (rate.empty() || name_key(rate) == "na") continue;
    rates.push_back({date, code, rate});
  }
  return rates;
}

}  // namespace

Json import_rates_csv(const std::string& db_file, const std::string& path) {
  std::string text;
  try {
    text = read_csv_file_text(path);
  } catch (const std::exception& e) {
    return error_result(e.what());
  }
  CsvRecordReader records(text);
  CsvRecord header;
  if (!records.next(header)) return error_result("The file is empty.");
  std::optional<Layout> layout = layout_of(header);
  if (!layout)
    return error_result(
        "The file is not a list of rates: its first line must be the European Central Bank's (Date,USD,JPY,...) "
        "or name date, currency and rate columns.");

  take_safety_copy(db_file, "import");
  Connection conn = get_conn(db_file);
  conn.exec("BEGIN IMMEDIATE");  // one unchanging table for every look-up of a day's rate
  int64_t added = 0, changed = 0, unchanged = 0, skipped = 0;
  Json errors = Json::array();
  CsvRecord row;
  for (size_t line = 2; records.next(row); ++line) {
    if (row.empty() || (row.size() == 1 && trim(row[0]).empty())) continue;
    for (const RateCells& cells : rates_of(*layout, row)) {
      RateValues values;
      try {
        values = rate_values(Json{{"date", cells.date}, {"currency", cells.currency}, {"rate", cells.rate}});
      } catch (const ValidationError& e) {
        ++skipped;
        if (errors.size() < ERRORS_LISTED) errors.push_back(Json{{"line", line}, {"error", e.what()}});
        continue;
      }
      switch (put_rate(conn, values).write) {
        case RateWrite::Added: ++added; break;
        case RateWrite::Changed: ++changed; break;
        case RateWrite::Unchanged: ++unchanged; break;
      }
    }
  }
  conn.commit();
  return ok_result({{"layout", layout->name},
                    {"added", added},
                    {"changed", changed},
                    {"unchanged", unchanged},
                    {"skipped", skipped},
                    {"errors", errors},
                    {"currencies_skipped", layout->currencies_skipped}});
}

}  // namespace varnio
