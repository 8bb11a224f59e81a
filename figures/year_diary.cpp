/*
 * Answers one stretch of a year's sessions together with the count of all that match. The
 * arguments are checked before the database is opened. Two statements then share one WHERE text
 * and one binding routine, so the total and the rows follow the same condition.
 */
#include "figures/year_diary.hpp"

#include "base/errors.hpp"
#include "base/values.hpp"
#include "figures/tax_year.hpp"
#include "figures/year_summary.hpp"
#include "store/db.hpp"
#include "store/records.hpp"

namespace varnio {

namespace {
// The columns of a row, in the order the answer names them; profit is worked out.
constexpr const char* DIARY_COLUMNS[] = {"id", "date", "start_time", "hours", "location", "type", "game",
                                         "small_blind", "big_blind", "straddle", "buy_in", "cash_out"};
}  // namespace

Json get_year_diary(const std::string& db_file, const Json& year_arg, const Json& filter_arg, const Json& offset_arg,
                    const Json& limit_arg) {
  int64_t year = read_summary_year(year_arg);
  FilterSql filter = build_filter(filter_arg);
  int64_t offset = read_integer(offset_arg, "Offset");
  int64_t limit = read_integer(limit_arg, "Limit");
  if (offset < 0) throw ValidationError("Offset must not be negative.");
  if (limit < 1 || limit > MAX_DIARY_LIMIT)
    throw ValidationError("Limit must be from 1 to " + std::to_string(MAX_DIARY_LIMIT) + ".");
  const YearDates dates = year_dates(year);
  const std::string where = filter.where + " AND date>=? AND date<?";
  // Placeholders are filled by position: the filter's values first, then the two year bounds. With
  // 3 filter values the bounds take 4 and 5, and 6 is returned as the next free position.
  auto bind_where = [&](Statement& statement) {
    filter.bind_to(statement);
    int next = static_cast<int>(filter.params.size()) + 1;
    statement.bind(next, dates.first).bind(next + 1, dates.below);
    return next + 2;
  };

  Connection conn = get_conn(db_file);
  Statement count = conn.prepare("SELECT COUNT(*) FROM sessions WHERE " + where);
  bind_where(count);
  count.step();

  std::string columns;
  for (const char* column : DIARY_COLUMNS) columns += std::string(columns.empty() ? "" : ",") + column;
  // A missing start time makes IS NOT NULL 0, so such sessions come first within their day. The id
  // settles ties, which keeps neighbouring stretches from repeating or skipping rows.
  Statement rows = conn.prepare("SELECT " + columns + ",logged_at,logged_how FROM sessions WHERE " + where +
                                " ORDER BY date ASC, start_time IS NOT NULL, start_time ASC, id ASC LIMIT ? OFFSET ?");
  int next = bind_where(rows);
  rows.bind(next, limit).bind(next + 1, offset);
  constexpr int LOGGED_AT_COL = static_cast<int>(std::size(DIARY_COLUMNS));
  Json list = Json::array();
  while (rows.step()) {
    Json row = object_with_room(16);
    int col = 0;
    for (const char* column : DIARY_COLUMNS) row[column] = rows.json(col++);
    // Columns 11 and 10 are cash_out and buy_in by their place in DIARY_COLUMNS; reordering that
    // list means changing these numbers and the date's column 1 below.
    row["profit"] = round_to(rows.real(11) - rows.real(10), 2);
    std::optional<std::string> logged_at = rows.opt_text(LOGGED_AT_COL);
    row["logged_at"] = logged_at ? Json(*logged_at) : Json(nullptr);
    row["logged_how"] = rows.json(LOGGED_AT_COL + 1);
    std::optional<bool> in_time = logged_in_time(rows.text(1), logged_at);
    row["logged_in_time"] = in_time ? Json(*in_time) : Json(nullptr);
    list.push_back(std::move(row));
  }
  Json out = object_with_room(3);
  out["year"] = year;
  out["total"] = count.int64(0);
  out["rows"] = std::move(list);
  return out;
}

}  // namespace varnio
