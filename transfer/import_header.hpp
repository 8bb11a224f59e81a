#pragma once
// Reading the header of an imported CSV file: which column fills which field.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/record_fields.hpp"
#include "transfer/readers/name_key.hpp"

namespace varnio {

// The record field (position in RECORD_FIELDS) that a header's name_key names, if any.
std::optional<size_t> field_for_header(std::string_view key);

// For each import field, the cell position that fills it, or
// nothing. Several columns naming one field: the last of them counts. A header
// text repeated exactly counts once, at the position of its first occurrence,
// taking the cell of its last.
using FieldSources = std::array<std::optional<size_t>, RECORD_FIELDS.size()>;
FieldSources map_header(const std::vector<std::string>& header);

}  // namespace varnio
