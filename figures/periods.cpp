/*
 * Turns one day into named date ranges, and sets the figures of a filter's period beside those of
 * an earlier one. For a comparison, the filter's dates are parsed and checked, the earlier period
 * is derived by calendar arithmetic, and both periods then go through the same query on one
 * connection. The raw sums become rounded figures or nulls, and the differences are taken from
 * those rounded figures. Validation comes before the database is opened, so a bad request fails
 * without a read.
 */
#include "figures/periods.hpp"

#include <algorithm>

#include "base/errors.hpp"
#include "base/values.hpp"
#include "figures/conversion.hpp"
#include "figures/too_large.hpp"
#include "figures/breakdowns.hpp"
#include "store/db.hpp"
#include "store/hands_per_hour.hpp"
#include "store/records.hpp"

namespace varnio {

namespace {

// Goes through a plain day count, so that lengths and shifts in days need no care for month ends
// or leap years.
int64_t day_number(const CivilDate& d) { return days_since_epoch(d.year, d.month, d.day); }
std::string text_of(const CivilDate& d) { return date_text(d.year, d.month, d.day); }
CivilDate last_day_of(int64_t year, unsigned month) {
  return CivilDate{year, month, static_cast<unsigned>(days_in_month(year, month))};
}

// Months counted from year 0, so that months can be added across years.
int64_t month_index(int64_t year, unsigned month) { return year * 12 + (month - 1); }
// Floors the division for negative indexes, where C++ would truncate towards zero: index -1 gives
// year -1 and month 12, while plain division would give year 0 and month 0.
CivilDate first_of_month_index(int64_t index) {
  int64_t year = index >= 0 ? index / 12 : (index - 11) / 12;
  return CivilDate{year, static_cast<unsigned>(index - year * 12 + 1), 1};
}

// The end is measured against its own month, so the range may span several months, and 1 to 28
// February is whole in 2023 but not in 2024.
bool is_whole_months(const Period& p) {
  return p.start.day == 1 && p.end.day == static_cast<unsigned>(days_in_month(p.end.year, p.end.month));
}

Json preset(const char* key, const char* label, const Period& p) {
  return Json{{"key", key}, {"label", label}, {"start_date", text_of(p.start)}, {"end_date", text_of(p.end)}};
}

// One day less is subtracted because both ends count: 30 days ending on 30 March start on 1 March.
Period last_days(const CivilDate& today, int64_t days) {
  return Period{date_of_days(day_number(today) - (days - 1)), today};
}

// A value that is not a string leaves `day` empty and so gets the same error as a malformed date.
CivilDate filter_date(const Json& filter, const char* member) {
  if (!filter.is_object() || !is_given(filter, member))
    throw ValidationError("A comparison needs a period with a start and an end date.");
  const Json& value = filter.at(member);
  std::optional<CivilDate> day;
  if (value.is_string()) day = strict_calendar_date(value.get_ref<const std::string&>());
  if (!day) throw ValidationError("The period's dates must be real calendar dates written as YYYY-MM-DD.");
  return *day;
}

// What is compared: counts, profit, hours and the three rates of the cards,
// in one walk over the period's records. The rates follow get_stats: the
// cash hourly rate over the cash records' hours, bb/100 at the stated hands
// per hour, ROI over the tournaments' buy-ins.
struct PeriodFigures {
  int64_t sessions = 0;
  double profit = 0, hours = 0;
  // Kept apart from the totals above, which also take in tournaments: the hourly rate divides cash
  // profit by cash hours, so it need not equal profit / hours.
  double cash_profit = 0, cash_hours = 0;
  GroupTotals blinds;  // only the big-blind side is used
  double tourn_profit = 0, tourn_buy_ins = 0;
};

// Works on a copy in which the two dates are overwritten, so the filter's other members limit both
// periods alike and the caller's filter stays as it was.
FilterSql period_filter(const Json& filter, const Period& p) {
  Json dated = filter.is_object() ? filter : Json::object();
  dated["start_date"] = text_of(p.start);
  dated["end_date"] = text_of(p.end);
  return build_filter(dated);
}

// An aggregate query without GROUP BY gives one row even when no session matches, which is why a
// single step is enough and its result is not tested.
PeriodFigures read_period(Connection& conn, const Conversion& conv, const Json& filter, const Period& p) {
  FilterSql sql = period_filter(filter, p);
  const std::string profit = conv.amount("cash_out-buy_in");
  // A CASE without ELSE gives NULL, which SUM skips, so one pass can serve all the groups. The
  // big-blind sum and its hours share one condition, so that both sides of that rate cover the
  // same records. The big-blind sum takes the raw amounts, since result and blind of a record are
  // in the same currency and a rate would cancel out. The column order must match the indexes read
  // below.
  Statement rows = conn.prepare(
      "SELECT COUNT(*), SUM(" + profit + "), SUM(CASE WHEN hours>0 THEN hours END), "
      "SUM(CASE WHEN type='Cash' THEN " + profit + " END), SUM(CASE WHEN type='Cash' THEN hours END), "
      "SUM(CASE WHEN type='Cash' AND big_blind IS NOT NULL AND hours IS NOT NULL "
      "THEN (cash_out-buy_in)/big_blind END), "
      "SUM(CASE WHEN type='Cash' AND big_blind IS NOT NULL AND hours IS NOT NULL THEN hours END), "
      "SUM(CASE WHEN type='Tournament' THEN " + profit + " END), "
      "SUM(CASE WHEN type='Tournament' THEN " + conv.amount("buy_in") + " END) "
      "FROM sessions WHERE " + sql.where + conv.kept());
  sql.bind_to(rows);
  rows.step();
  PeriodFigures f;
  f.sessions = rows.int64(0);
  f.profit = rows.real(1);
  f.hours = rows.real(2);
  f.cash_profit = rows.real(3);
  f.cash_hours = rows.real(4);
  f.blinds.big_blinds = rows.real(5);
  f.blinds.bb_hours = rows.real(6);
  // Tells a period with no usable hours (NULL) from one whose hours add up to 0.
  f.blinds.has_bb_hours = !rows.is_null(6);
  f.tourn_profit = rows.real(7);
  f.tourn_buy_ins = rows.real(8);
  return f;
}

Json period_object(const Period& p, const PeriodFigures& f, double hands_per_hour) {
  Json out = object_with_room(8);
  out["start_date"] = text_of(p.start);
  out["end_date"] = text_of(p.end);
  out["sessions"] = f.sessions;
  out["profit"] = round_to(f.profit, 2);
  out["hours"] = round_to(f.hours, 1);
  // Null rather than 0 when there are no cash hours, which also avoids dividing by zero; 250 won
  // over 8 hours gives 31.25.
  out["hourly"] = f.cash_hours > 0 ? Json(round_to(f.cash_profit / f.cash_hours, 2)) : Json(nullptr);
  out["bb100"] = group_bb100(f.blinds, hands_per_hour);
  out["roi"] = f.tourn_buy_ins > 0 ? Json(round_to(f.tourn_profit / f.tourn_buy_ins * 100, 1)) : Json(nullptr);
  return out;
}

// Current less earlier, from the rounded figures the page shows beside it,
// so that the difference always matches the two numbers; null when either is.
Json difference(const Json& now, const Json& before, int decimals) {
  if (now.is_null() || before.is_null()) return nullptr;
  // Rounded again to drop the binary residue of the subtraction. With 10.126 and 10.114 the page
  // shows 10.13 and 10.11, so the difference is 0.02, although the unrounded values would give
  // 0.01.
  return round_to(now.get<double>() - before.get<double>(), decimals);
}

}  // namespace

Json period_presets(const CivilDate& today) {
  const int64_t y = today.year;
  const int64_t this_month = month_index(y, today.month);
  // Stepping back by index crosses the year by itself: January 2024 is 24288, and 24287 is
  // December 2023.
  const CivilDate last_month_start = first_of_month_index(this_month - 1);
  Json presets = Json::array();
  presets.push_back(preset("this_month", "This month", {CivilDate{y, today.month, 1}, last_day_of(y, today.month)}));
  presets.push_back(preset("last_month", "Last month",
                           {last_month_start, last_day_of(last_month_start.year, last_month_start.month)}));
  presets.push_back(preset("this_year", "This year", {CivilDate{y, 1, 1}, CivilDate{y, 12, 31}}));
  presets.push_back(preset("last_year", "Last year", {CivilDate{y - 1, 1, 1}, CivilDate{y - 1, 12, 31}}));
  presets.push_back(preset("last_30_days", "Last 30 days", last_days(today, 30)));
  presets.push_back(preset("last_90_days", "Last 90 days", last_days(today, 90)));
  // Built by hand because preset() formats two real dates and this entry has none.
  presets.push_back(Json{{"key", "all_time"}, {"label", "All time"}, {"start_date", nullptr}, {"end_date", nullptr}});
  return presets;
}

Period previous_period(const Period& p) {
  if (is_whole_months(p)) {
    int64_t first = month_index(p.start.year, p.start.month), last = month_index(p.end.year, p.end.month);
    // For 1 March to 30 April 2024 this is 2, which gives 1 January to 29 February. Counting its
    // 61 days back instead would start on 31 December.
    int64_t months = last - first + 1;
    CivilDate start = first_of_month_index(first - months), end_month = first_of_month_index(first - 1);
    return Period{start, last_day_of(end_month.year, end_month.month)};
  }
  // Both ends count, so 10 to 16 May is 7 days and the result is 3 to 9 May, ending the day before
  // `p` starts.
  int64_t days = day_number(p.end) - day_number(p.start) + 1;
  return Period{date_of_days(day_number(p.start) - days), date_of_days(day_number(p.start) - 1)};
}

Period period_a_year_earlier(const Period& p) {
  auto earlier = [](const CivilDate& d) {
    unsigned last = static_cast<unsigned>(days_in_month(d.year - 1, d.month));
    // The day is capped because February may be shorter a year earlier: 29 February 2024 becomes
    // 28 February 2023.
    return CivilDate{d.year - 1, d.month, std::min(d.day, last)};
  };
  return Period{earlier(p.start), earlier(p.end)};
}

Json get_period_comparison(const std::string& db_file, const Json& filter, const Json& against) {
  Period current{filter_date(filter, "start_date"), filter_date(filter, "end_date")};
  // An end equal to the start passes: a period may be a single day.
  if (day_number(current.end) < day_number(current.start))
    throw ValidationError("The period ends before it starts.");
  bool last_year = false;
  if (is_given(against)) {
    if (against == "last_year") last_year = true;
    else if (against != "previous") throw ValidationError("A period is compared with \"previous\" or \"last_year\".");
  }
  Period earlier = last_year ? period_a_year_earlier(current) : previous_period(current);
  // Testing the start is enough, as the earlier period's end does not come before it. January of
  // year 1 fails here, since its previous month falls in year 0.
  if (earlier.start.year < 1) throw ValidationError("There is no period before the year 1.");
  build_filter(filter);  // the other members are checked before any read

  Connection conn = get_conn(db_file);
  Conversion conv(conn);
  double hands_per_hour = read_hands_per_hour(conn);
  Json now = period_object(current, read_period(conn, conv, filter, current), hands_per_hour);
  Json before = period_object(earlier, read_period(conn, conv, filter, earlier), hands_per_hour);
  // The notes go into `now` and `before`, so this has to happen before both are moved into the
  // result.
  conv.note_sessions(period_filter(filter, current), now);
  conv.note_sessions(period_filter(filter, earlier), before);
  Json deltas = object_with_room(6);
  deltas["profit"] = difference(now["profit"], before["profit"], 2);
  deltas["hours"] = difference(now["hours"], before["hours"], 1);
  // Subtracted directly, because a count is a number even for an empty period, unlike the rates,
  // which can be null.
  deltas["sessions"] = now["sessions"].get<int64_t>() - before["sessions"].get<int64_t>();
  deltas["hourly"] = difference(now["hourly"], before["hourly"], 2);
  deltas["bb100"] = difference(now["bb100"], before["bb100"], 1);
  deltas["roi"] = difference(now["roi"], before["roi"], 1);

  Json out = object_with_room(5);
  out["against"] = last_year ? "last_year" : "previous";
  out["hands_per_hour"] = hands_per_hour;
  // The differences read `now` and `before`, so they must be complete before these moves empty the
  // two objects.
  out["current"] = std::move(now);
  out["earlier"] = std::move(before);
  out["deltas"] = std::move(deltas);
  // Comes last so that it is given the whole result, differences included.
  note_too_large(out);
  return out;
}

}  // namespace varnio
