#include "figures/breakdowns.hpp"

#include "base/values.hpp"

namespace varnio {

void GroupTotals::add(double record_profit, std::optional<double> record_hours) {
  ++sessions;
  if (record_profit > 0) ++wins;
  profit += record_profit;
  if (record_hours && *record_hours > 0) {
    hours += *record_hours;
    timed_profit += record_profit;
  }
}

void GroupTotals::add_big_blinds(double record_profit, double big_blind, std::optional<double> record_hours) {
  if (!record_hours) return;
  big_blinds += record_profit / big_blind;
  bb_hours += *record_hours;
  has_bb_hours = true;
}

Json group_object(Json key, const GroupTotals& group) {
  Json out = object_with_room(6);
  out["key"] = std::move(key);
  out["sessions"] = group.sessions;
  out["profit"] = round_to(group.profit, 2);
  out["hours"] = round_to(group.hours, 1);
  out["hourly"] = group.hours > 0 ? Json(round_to(group.timed_profit / group.hours, 2)) : Json(nullptr);
  out["wins"] = group.wins;
  return out;
}

Json group_bb100(const GroupTotals& group, double hands_per_hour) {
  double hands = group.bb_hours * hands_per_hour / 100;
  if (!group.has_bb_hours || hands == 0) return nullptr;
  return round_to(group.big_blinds / hands, 1);
}

std::optional<CivilDate> strict_calendar_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  // The digit layout is fixed above; is_date_form checks that the day exists.
  if (!is_date_form(text)) return std::nullopt;
  auto number = [&](size_t at, size_t digits) {
    unsigned value = 0;
    for (size_t i = at; i < at + digits; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  return CivilDate{number(0, 4), number(5, 2), number(8, 2)};
}

}  // namespace varnio
