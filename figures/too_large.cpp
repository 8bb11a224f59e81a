#include "figures/too_large.hpp"

#include <cmath>

namespace varnio {

namespace {
std::string joined(const std::string& path, const std::string& step) { return path.empty() ? step : path + "/" + step; }
}  // namespace

void TooLargeFigures::look(const Json& value, const std::string& path) {
  if (value.is_number_float()) {
    if (std::isfinite(value.get<double>())) return;
    if (named_.size() < MAX_NAMED) named_.push_back(path);
    ++count_;
  } else if (value.is_object()) {
    for (const auto& [key, member] : value.items()) look(member, joined(path, key));
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i) look(value[i], joined(path, std::to_string(i)));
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
