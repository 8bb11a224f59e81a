/*
 * Keeps dated rates per currency and derives the factor between two currencies from the latest
 * rate of each on or before a day. Rates are added first in any order, then finish() sorts them
 * and leaves one per day. The look-ups rely on that order, so a rate added later needs another
 * finish() before they are used.
 */
#include "figures/rate_book.hpp"

#include <algorithm>

#include "base/calendar.hpp"

namespace varnio {

std::optional<int64_t> day_of_date(std::string_view date) {
  // Four digits, '-', one or two digits, '-', one or two digits.
  auto digits = [&](size_t& at, size_t most, unsigned& value) {
    size_t start = at;
    value = 0;
    while (at < date.size() && at - start < most && date[at] >= '0' && date[at] <= '9')
      value = value * 10 + static_cast<unsigned>(date[at++] - '0');
    return at > start;
  };
  size_t at = 0;
  unsigned year = 0, month = 0, day = 0;
  // The size test must stand before `date[at++]`, which both checks the dash and steps past it.
  // "2024-3-5" is read, "24-03-05" is not.
  if (!digits(at, 4, year) || at != 4 || at >= date.size() || date[at++] != '-') return std::nullopt;
  if (!digits(at, 2, month) || at >= date.size() || date[at++] != '-') return std::nullopt;
  if (!digits(at, 2, day) || at != date.size()) return std::nullopt;
  if (!valid_date(year, month, day)) return std::nullopt;
  return days_since_epoch(year, month, day);
}

void RateBook::add(std::string_view currency, int64_t day, double rate) {
  auto at = by_currency_.find(currency);
  if (at == by_currency_.end()) at = by_currency_.emplace(std::string(currency), std::vector<Dated>()).first;
  at->second.push_back(Dated{day, rate, added_++});
}

void RateBook::finish() {
  for (auto& [code, rates] : by_currency_) {
    // std::sort is not stable, so the order of adding breaks ties and puts the latest addition of
    // a day last, where it replaces the others below.
    std::sort(rates.begin(), rates.end(),
              [](const Dated& a, const Dated& b) { return a.day != b.day ? a.day < b.day : a.order < b.order; });
    // Keep the last added of each day.
    std::vector<Dated> kept;
    kept.reserve(rates.size());
    for (const Dated& d : rates) {
      if (!kept.empty() && kept.back().day == d.day) kept.back() = d;
      else kept.push_back(d);
    }
    rates = std::move(kept);
  }
}

std::optional<RateBook::Found> RateBook::rate_on(std::string_view currency, int64_t day) const {
  if (currency == BASE_CURRENCY) return Found{1.0, day};
  auto at = by_currency_.find(currency);
  if (at == by_currency_.end()) return std::nullopt;
  const std::vector<Dated>& rates = at->second;
  // Finds the first rate after `day` and steps back one: with rates on days 10, 20 and 30, day 25
  // gets that of 20, and day 5 gets nothing.
  auto after = std::upper_bound(rates.begin(), rates.end(), day, [](int64_t d, const Dated& r) { return d < r.day; });
  if (after == rates.begin()) return std::nullopt;
  --after;
  return Found{after->rate, after->day};
}

std::optional<Factor> RateBook::factor(std::string_view from, std::string_view to, int64_t day) const {
  // Answered before any look-up, so a currency without rates still converts to itself.
  if (from == to) return Factor{1.0, day, false};
  auto from_rate = rate_on(from, day);
  auto to_rate = rate_on(to, day);
  if (!from_rate || !to_rate) return std::nullopt;
  Factor f;
  // With 1.10 for `from` and 0.88 for `to`, the factor is 0.8, and 50 becomes 40.
  f.factor = to_rate->rate / from_rate->rate;
  f.rate_day = std::min(from_rate->day, to_rate->day);
  // A rate exactly 31 days old is not yet stale; one of 32 days is.
  f.stale = day - f.rate_day > STALE_RATE_DAYS;
  return f;
}

std::optional<int64_t> RateBook::latest_day(std::string_view currency) const {
  auto at = by_currency_.find(currency);
  if (at == by_currency_.end() || at->second.empty()) return std::nullopt;
  // The last entry is the latest because finish() sorted by day.
  return at->second.back().day;
}

}  // namespace varnio
