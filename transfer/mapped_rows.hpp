#pragma once
// One data row of a CSV file turned into a record by an import plan, or the
// reason why it cannot be one ("date '31/02/2021' is not a real date").
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "transfer/import_plan.hpp"
#include "store/records.hpp"

namespace varnio {

class RowMapper {
 public:
  // `plan` must outlive the mapper. `header_cells` is the number of cells of
  // the file's header: a row with more (and something in them) is refused,
  // since its cells no longer stand under their headings.
  RowMapper(const ImportPlan& plan, size_t header_cells);

  // Fills `record` and answers true, or answers false with `reason` set.
  bool map(const std::vector<std::string>& cells, RecordValues& record, std::string& reason);

 private:
  // The stakes beside the big blind, the tournament details and the tags,
  // once the fields they are checked against are read.
  bool map_play_details(const std::function<std::string_view(size_t)>& text_of, RecordValues& record,
                        std::string& reason) const;

  const ImportPlan& plan_;
  size_t cells_needed_ = 0;  // one past the highest column the plan reads
  size_t header_cells_;
  bool type_from_game_;      // one column gives both the game and the type
  // Game-type texts repeat on almost every row: each is looked up once.
  std::unordered_map<std::string, std::string> type_cache_;
};

// A cell as a reason quotes it: at most 40 characters, cut on a character boundary.
std::string quoted_cell(std::string_view text);

}  // namespace varnio
