#pragma once
// PostgREST's row filters as the fake reads them from a request's query:
// `column=op.value` (eq, neq, gt, gte, lt, lte, and in.(a,b,...)), values in
// double quotes (with backslash escapes) or as they stand, and the logic
// trees `or=(...)` and `and=(...)` that nest them. What does not parse is
// refused as PostgREST refuses it (PGRST100).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fake_data_api.hpp"

namespace varnio::fake {

// Whether `row` passes `filter` ("gt.5", "in.(a,b)") on `column`.
bool passes(const StoredRow& row, const Column& column, const std::string& filter);

// A logic tree of filters, `or=(a.gt.1,and(b.eq.2,c.lt.3))`, read once per
// request: a row passes any (or) or every (and) of its items.
struct FilterTree {
  bool any = false;
  std::vector<FilterTree> items;
  const Column* column = nullptr;  // a leaf: column and filter ("gt.1")
  std::string filter;
};

// The tree of `list` ("(a.gt.1,and(b.eq.2))") over the columns of `s`; `any`
// for an or, else an and.
FilterTree read_tree(const TableView& s, bool any, const std::string& list);
bool passes_tree(const StoredRow& row, const FilterTree& tree);

// The earliest received_at a `received_at=gt.X` or `gte.X` filter lets
// through, when there is one that reads: every pull names one, and a large
// table answered page by page then compares most rows as one integer before
// it reads their values. A filter that does not read is left to refuse.
std::optional<int64_t> received_floor(const std::vector<std::pair<const Column*, std::string>>& filters);

}  // namespace varnio::fake
