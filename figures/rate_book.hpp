#pragma once
// The exchange rates of the log, held for look-ups by date. Every rate is
// against one base currency (BASE_CURRENCY, the euro, as the European Central
// Bank publishes them): the units of a currency that one euro buys on a day; the base itself
// is 1 on every day. Any pair is derived through the base:
//   amount in `to` = amount in `from` × rate(to) / rate(from),
// each rate the latest on or before the record's day.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <map>
#include <vector>

#include "base/currencies.hpp"

namespace varnio {

// A rate older than this many days before the record still counts, but the
// figure says which rate it used.
inline constexpr int64_t STALE_RATE_DAYS = 31;

// Days since 1970-01-01 of a stored date "YYYY-MM-DD" (a month or day of one
// digit is read too); nothing for a text that is not a real date.
std::optional<int64_t> day_of_date(std::string_view date);

// A factor that turns an amount of one currency into another on a day, and
// the oldest day of the rates it was made of (the record's own day when only
// the base or the same currency is involved).
struct Factor {
  double factor = 1;
  int64_t rate_day = 0;
  bool stale = false;  // rate_day is more than STALE_RATE_DAYS before the record's day
};

class RateBook {
 public:
  // Adds one rate; of two for the same currency and day the later added wins.
  void add(std::string_view currency, int64_t day, double rate);
  // Sorts what was added; call once before the look-ups.
  void finish();
  bool empty() const { return by_currency_.empty(); }

  // The factor from `from` to `to` on `day`, or nothing when either has no
  // rate on or before that day.
  std::optional<Factor> factor(std::string_view from, std::string_view to, int64_t day) const;

  // The latest day any rate of `currency` is known for (the base: none).
  std::optional<int64_t> latest_day(std::string_view currency) const;

 private:
  struct Dated {
    int64_t day;
    double rate;
    size_t order;  // of adding, so that the later of one day wins
  };
  struct Found {
    double rate;
    int64_t day;
  };
  std::optional<Found> rate_on(std::string_view currency, int64_t day) const;
  std::map<std::string, std::vector<Dated>, std::less<>> by_currency_;  // looked up by a string_view
  size_t added_ = 0;
};

}  // namespace varnio
