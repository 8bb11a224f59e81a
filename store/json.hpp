#pragma once
// One JSON type for the whole program: member order is visible to the page
// (record objects, the statistics object), so objects keep insertion order.
#include <nlohmann/json.hpp>

namespace varnio {
using Json = nlohmann::ordered_json;
}
