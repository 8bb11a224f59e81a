/*
 * Finds the numbers in a JSON answer that are infinite or not a number and reports where they
 * stand. A quick scan runs first, and only a value that holds such a number is walked again to
 * build the paths. Findings from several look calls add up in one object, so an answer can be
 * checked piece by piece before member is called.
 */
#include "figures/too_large.hpp"

#include <cmath>

namespace varnio {

namespace {
bool holds_a_non_finite_number(const Json& value) {
  if (value.is_number_float()) return !std::isfinite(value.get<double>());
  if (value.is_structured())
    for (const Json& inner : value)
      if (holds_a_non_finite_number(inner)) return true;
  return false;
}
}  // namespace

void TooLargeFigures::look(const Json& value, const std::string& path) {
  if (!holds_a_non_finite_number(value)) return;  // the usual case, without a text built
  std::string at = path;
  walk(value, at);
}

void TooLargeFigures::look(const Json& value, const char* list, size_t index) {
  if (holds_a_non_finite_number(value)) look(value, std::string(list) + "/" + std::to_string(index));
}

// `path` is one buffer, extended for each member or element and cut back
// after it, so that a long answer is walked without a text per value.
void TooLargeFigures::walk(const Json& value, std::string& path) {
  if (value.is_number_float()) {
    if (std::isfinite(value.get<double>())) return;
    // Past MAX_NAMED the paths are dropped but the count goes on, so "count" may exceed the length
    // of "figures".
    if (named_.size() < MAX_NAMED) named_.push_back(path);
    ++count_;
    return;
  }
  if (!value.is_structured()) return;
  const size_t length = path.size();
  auto step = [&](const std::string& name, const Json& inner) {
    // No slash goes before the first name, so a walk from "" gives "total_profit" and not
    // "/total_profit".
    if (length > 0) path += '/';
    path += name;
    walk(inner, path);
    // Cutting back to the old length lets the next sibling start from the parent's path.
    path.resize(length);
  };
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) step(key, member);
  } else {
    for (size_t i = 0; i < value.size(); ++i) step(std::to_string(i), value[i]);
  }
}

Json TooLargeFigures::member() const {
  std::string message =
      "Some figures are too large to work out and show as \u2014: a record holds an amount beyond "
      "\u00b11,000,000,000,000. Correct that record to see them.";
  Json figures = Json::array();
  for (const std::string& path : named_) figures.push_back(path);
  Json out = Json::object();
  out["figures"] = std::move(figures);
  out["count"] = static_cast<int64_t>(count_);
  out["message"] = std::move(message);
  return out;
}

void note_too_large(Json& answer) {
  TooLargeFigures found;
  found.look(answer, "");
  if (found.any() && answer.is_object()) answer["too_large"] = found.member();
}

}  // namespace varnio
