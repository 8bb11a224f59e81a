#pragma once
// A 64-bit hash of a record's values, for the imports' look-up of rows the
// log already holds: equal values hash alike, and a match is always
// confirmed by comparing the stored record itself.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "store/db.hpp"

namespace varnio {

// splitmix64's finaliser: spreads every input bit over the whole hash.
inline uint64_t mixed(uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// FNV-1a over the bytes, then mixed.
inline uint64_t hash_of(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
  return mixed(h ^ text.size());
}
inline uint64_t hash_of(double value) {
  value += 0.0;  // -0.0 equals 0.0 and must hash alike
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return mixed(bits);
}
inline uint64_t hash_of(int64_t value) { return mixed(static_cast<uint64_t>(value)); }
inline uint64_t hash_of(bool value) { return mixed(value ? 1 : 2); }
// An absent value hashes apart from every present one, empty text included.
template <class T>
uint64_t hash_of(const std::optional<T>& value) {
  return value ? mixed(hash_of(*value) + 1) : 0x5bd1e995ULL;
}

// The hash of a tuple of members (std::tie of a record's values), in order.
template <class... Members>
uint64_t members_hash(const std::tuple<Members...>& members) {
  uint64_t h = 0;
  std::apply([&](const auto&... member) { ((h = mixed(h ^ hash_of(member))), ...); }, members);
  return h;
}

// The live rows of a table as (hash of their values, id), sorted: whether a
// row holds values equal to `members` (a std::tie of them, hashing to
// `hash`), each candidate confirmed by reading it with `by_id` (a statement
// selecting one row's values by its id, parameter 1) and comparing what
// `same(row)` says of it.
template <class Same>
bool holds_equal_row(const std::vector<std::pair<uint64_t, int64_t>>& entries, uint64_t hash, Statement& by_id,
                     Same same) {
  auto it = std::lower_bound(entries.begin(), entries.end(), std::make_pair(hash, INT64_MIN));
  for (; it != entries.end() && it->first == hash; ++it) {
    by_id.reset();
    by_id.bind(1, it->second);
    const bool equal = by_id.step() && same(by_id);
    by_id.reset();  // no read left open on the import's connection
    if (equal) return true;
  }
  return false;
}

}  // namespace varnio
