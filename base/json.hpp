#pragma once
// One JSON type for the whole program: member order is visible to the page
// (record objects, the statistics object), so objects keep insertion order.
#include <string_view>

#include <nlohmann/json.hpp>

namespace varnio {
using Json = nlohmann::ordered_json;

// An empty object with room for `members` members, so that building large
// result lists does not regrow every object member by member.
inline Json object_with_room(size_t members) {
  Json object = Json::object();
  object.get_ref<Json::object_t&>().reserve(members);
  return object;
}

// The member `name` of `object`, or null when it has none (reading rules
// treat a missing member and a null one alike).
inline const Json& member_or_null(const Json& object, std::string_view name) {
  static const Json absent;
  auto it = object.find(name);
  return it == object.end() ? absent : *it;
}
}
