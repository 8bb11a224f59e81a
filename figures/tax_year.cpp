/*
 * Gathers one tax year's sessions through add and then writes three members, large_wins,
 * loss_estimate and logged, into the caller's summary through put. Add the sessions first, since
 * put only reads the running counts, sums and lists. A session can count both as a large win and
 * as logged late. The gross sums are not gathered here: the caller hands them to put, which needs
 * settings that carry a loss rule. The text helpers return nothing for dates and instants they
 * can't read, and such sessions count as unknown.
 */
#include "figures/tax_year.hpp"

#include <algorithm>
#include <cmath>

#include "base/calendar.hpp"
#include "base/clock.hpp"
#include "base/values.hpp"
#include "store/logged_at.hpp"

namespace varnio {

namespace {

// Days since 1970-01-01 of a stored date "YYYY-M-D" (month and day of one or
// two digits, a day may be " 5"), or nothing.
std::optional<int64_t> day_number(std::string_view date) {
  size_t first = date.find('-'), second = first == std::string_view::npos ? first : date.find('-', first + 1);
  // Text without a dash leaves both positions at npos, so it fails here before a substr is taken.
  // The year must have four characters, which puts the first dash at position 4.
  if (first != 4 || second == std::string_view::npos) return std::nullopt;
  auto year = parse_integer(std::string(date.substr(0, 4)));
  auto month = parse_integer(std::string(date.substr(5, second - 5)));
  auto day = parse_integer(std::string(trim(date.substr(second + 1))));
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
  if (!valid_date(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day))) return std::nullopt;
  return days_since_epoch(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
}

// The instant of a logged_at text, in milliseconds since the epoch.
std::optional<int64_t> logged_ms(const std::string& at) {
  // The form check comes first because the fixed positions below and stoi rely on it: hour at 11,
  // minute at 14, second at 17, milliseconds at 20.
  if (!is_logged_at_form(at)) return std::nullopt;
  auto days = day_number(at.substr(0, 10));
  if (!days) return std::nullopt;
  auto part = [&](size_t from, size_t count) { return static_cast<int64_t>(std::stoi(at.substr(from, count))); };
  return *days * MS_PER_DAY + part(11, 2) * 3'600'000 + part(14, 2) * 60'000 + part(17, 2) * 1000 + part(20, 3);
}

Json session_entry(const TaxYearSession& s) {
  Json entry = object_with_room(9);
  entry["id"] = s.id;
  entry["date"] = s.date;
  entry["start_time"] = s.start_time.empty() ? Json(nullptr) : Json(s.start_time);
  entry["type"] = s.type;
  entry["location"] = s.location.empty() ? Json(nullptr) : Json(s.location);
  entry["game"] = s.game.empty() ? Json(nullptr) : Json(s.game);
  entry["profit"] = round_to(s.profit, 2);
  entry["logged_at"] = s.logged_at ? Json(*s.logged_at) : Json(nullptr);
  entry["logged_how"] = s.logged_how ? Json(*s.logged_how) : Json(nullptr);
  return entry;
}

}  // namespace

std::optional<bool> logged_in_time(const std::string& date, const std::optional<std::string>& logged_at) {
  if (!logged_at) return std::nullopt;
  auto played = day_number(date);
  auto instant = logged_ms(*logged_at);
  if (!played || !instant) return std::nullopt;
  // The day it was logged on, as the clock on the wall showed it here.
  auto logged_day = day_number(local_stamp(*instant).date);
  if (!logged_day) return std::nullopt;
  // Whole local calendar days are compared, not hours. For a session played on day 100, a log on
  // day 100 or 101 gives true, one on day 99 or 102 gives false.
  return *logged_day >= *played && *logged_day <= *played + 1;
}

void TaxYearTotals::add(const TaxYearSession& s) {
  ++sessions_;
  // A profit equal to the threshold counts; without a threshold no session is large. The sum takes
  // the unrounded profit, and rounding waits until put.
  if (settings_.large_win_threshold && s.profit >= *settings_.large_win_threshold) {
    ++large_count_;
    large_total_ += s.profit;
    if (large_list_.size() < MAX_TAX_YEAR_LISTED) large_list_.push_back(session_entry(s));
  }
  std::optional<bool> in_time = logged_in_time(s.date, s.logged_at);
  if (in_time && *in_time) {
    ++in_time_;
    return;
  }
  // An empty answer goes to unknown_, a false one to late_, so in_time_, late_ and unknown_
  // together equal sessions_.
  ++(in_time ? late_ : unknown_);
  if (others_.size() < MAX_TAX_YEAR_LISTED) others_.push_back(session_entry(s));
}

void TaxYearTotals::put(Json& summary, int64_t year, double gross_winnings, double gross_losses) const {
  Json large = object_with_room(5);
  large["threshold"] = settings_.large_win_threshold ? Json(*settings_.large_win_threshold) : Json(nullptr);
  large["sessions"] = large_count_;
  large["total"] = round_to(large_total_, 2);
  large["list"] = large_list_;
  large["listed_all"] = static_cast<int64_t>(large_list_.size()) == large_count_;
  summary["large_wins"] = std::move(large);

  const LossRule& rule = *settings_.loss_rule;
  double share = year >= rule.first_year ? rule.share : rule.earlier_share;
  double losses = -gross_losses;  // a positive amount
  // The deduction can't exceed the winnings, so taxable winnings don't go below 0. With share 0.9,
  // losses of 1000 and winnings of 600, min(900, 600) deducts 600 and leaves 0.
  double deductible = std::min(share * losses, gross_winnings);
  Json estimate = object_with_room(8);
  estimate["rule"] = rule.key;
  estimate["label"] = rule.label;
  estimate["share"] = share;
  estimate["gross_winnings"] = round_to(gross_winnings, 2);
  estimate["losses"] = round_to(losses, 2);
  estimate["deductible_losses"] = round_to(deductible, 2);
  estimate["taxable_winnings"] = round_to(gross_winnings - deductible, 2);
  summary["loss_estimate"] = std::move(estimate);

  Json logged = object_with_room(6);
  logged["sessions"] = sessions_;
  logged["within_24_hours"] = in_time_;
  logged["later"] = late_;
  logged["unknown"] = unknown_;
  logged["others"] = others_;
  logged["listed_all"] = static_cast<int64_t>(others_.size()) == late_ + unknown_;
  summary["logged"] = std::move(logged);
}

}  // namespace varnio
