#pragma once
// Results grouped by a key (month, year, weekday, stake, location): how many
// records, what they won, how long they lasted and what that makes per hour.
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/calendar.hpp"
#include "base/json.hpp"

namespace varnio {

struct GroupTotals {
  int64_t sessions = 0;
  int64_t wins = 0;  // records with profit > 0
  double profit = 0;
  double hours = 0;         // over records with hours > 0
  double timed_profit = 0;  // profit of those same records
  // The bb/100 reckoning of the statistics: results in big blinds over
  // records with hours (any value), against their hours.
  double big_blinds = 0;
  double bb_hours = 0;
  bool has_bb_hours = false;

  void add(double record_profit, std::optional<double> record_hours);
  // Adds the big-blind side of a record whose big blind is known.
  void add_big_blinds(double record_profit, double big_blind, std::optional<double> record_hours);
};

// {key, sessions, profit, hours, hourly, wins}
Json group_object(Json key, const GroupTotals& group);
// bb/100 of a group at `hands_per_hour`; null without hours to divide by.
Json group_bb100(const GroupTotals& group, double hands_per_hour);

// A date written exactly as YYYY-MM-DD that exists in the Gregorian calendar.
std::optional<CivilDate> strict_calendar_date(std::string_view text);

}  // namespace varnio
