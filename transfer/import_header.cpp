#include "transfer/import_header.hpp"

#include <unordered_map>
#include <utility>

#include "transfer/import_rows.hpp"

namespace varnio {

std::optional<size_t> field_for_header(std::string_view normalised) {
  static const std::pair<const char*, size_t> entries[] = {
      {"date", FIELD_DATE},         {"type", FIELD_TYPE},        {"buyin", FIELD_BUY_IN},
      {"cashout", FIELD_CASH_OUT},  {"hours", FIELD_HOURS},      {"bigblind", FIELD_BIG_BLIND},
      {"location", FIELD_LOCATION}, {"fieldsize", FIELD_FIELD_SIZE}, {"field", FIELD_FIELD_SIZE},
      {"game", FIELD_GAME},         {"starttime", FIELD_START_TIME}, {"expenses", FIELD_EXPENSES},
      {"notes", FIELD_NOTES},
  };
  for (const auto& [key, field] : entries)
    if (normalised == key) return field;
  return std::nullopt;
}

FieldSources map_header(const std::vector<std::string>& header) {
  // Distinct header texts in the order of their first occurrence, each with
  // the position of its last occurrence.
  std::vector<std::pair<const std::string*, size_t>> distinct;
  std::unordered_map<std::string_view, size_t> seen;
  for (size_t pos = 0; pos < header.size(); ++pos) {
    auto [it, inserted] = seen.emplace(header[pos], distinct.size());
    if (inserted) distinct.emplace_back(&header[pos], pos);
    else distinct[it->second].second = pos;
  }
  FieldSources sources;
  for (const auto& [text, last_pos] : distinct)
    if (auto field = field_for_header(name_key(*text))) sources[*field] = last_pos;
  return sources;
}

}  // namespace varnio
