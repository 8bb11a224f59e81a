/*
 * Matches the header cells of an import file to record fields by their normalised text and yields
 * the cell position each field reads.
 */
#include "transfer/import_header.hpp"

#include <unordered_map>
#include <utility>

#include "store/record_fields.hpp"

namespace varnio {

std::optional<size_t> field_for_header(std::string_view normalised) {
  for (size_t field = 0; field < RECORD_FIELDS.size(); ++field)
    for (const char* key : RECORD_FIELDS[field].header_keys)
      if (key && normalised == key) return field;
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
  // Later texts overwrite earlier ones. For the cells A, B, A the list is A at 2, then B at 1, so
  // if both name one field it reads cell 1.
  for (const auto& [text, last_pos] : distinct)
    if (auto field = field_for_header(name_key(*text))) sources[*field] = last_pos;
  return sources;
}

}  // namespace varnio
