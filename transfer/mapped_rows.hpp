#pragma once
// One data row of a CSV file turned into a record by an import plan, or the
// reason why it cannot be one ("date '31/02/2021' is not a real date"). The
// mapper only reads the file's way of writing values ("$1,200", "31/12/2024",
// "7:30 PM", "1/2" stakes) into the record object the page's writes send;
// the record's reading rule (store/records.hpp record_values) then decides,
// and its refusal is the row's reason.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/errors.hpp"
#include "base/json.hpp"
#include "store/records.hpp"
#include "transfer/import_plan.hpp"

namespace varnio {

class RowMapper {
 public:
  // `plan` must outlive the mapper. `header_cells` is the number of cells of
  // the file's header: a row with more (and something in them) is refused,
  // since its cells no longer stand under their headings. While the player
  // has a currency (`player_currency`), a currency written in an amount
  // ("€50", "50 EUR", "US$50") is the record's; a "$" alone is the plan's
  // dollar, else the player's currency when it is a dollar, else the row
  // waits for the question (asks_which_dollar). Without one, amounts are
  // read as they always were and only a currency column gives a currency.
  RowMapper(const ImportPlan& plan, size_t header_cells, std::optional<std::string> player_currency = std::nullopt);

  // Whether a row was refused because a "$" alone could be any dollar.
  bool asks_which_dollar() const { return asks_which_dollar_; }

  // Fills `record` and answers true, or answers false with `reason` set.
  bool map(const std::vector<std::string>& cells, RecordValues& record, std::string& reason);

 private:
  // One row while it is read: its cells, the record object made of them so
  // far, and the reason once a step fails.
  struct Row {
    const std::vector<std::string>& cells;
    Json fields = Json::object();
    std::string& reason;
    std::optional<std::string> amount_currency;  // the currency the row's amounts are written in
  };
  // Each step takes its fields into row.fields and answers true, or answers
  // false with the reason set.
  bool fits_header(Row& row) const;
  bool take_date(Row& row) const;
  bool take_type(Row& row);
  bool take_result(Row& row) const;        // buy-in, and cash-out or profit
  bool take_hours(Row& row) const;         // hours, duration, or start and end
  bool take_start_time(Row& row) const;
  bool take_blinds(Row& row) const;        // big blind, small blind, straddle, or stakes
  bool take_counts(Row& row) const;        // field size, entries or rebuys
  bool take_other_fields(Row& row) const;  // every other field, by its form
  bool take_currency(Row& row) const;      // the currency column, or the amounts' currency
  bool apply_reading_rule(Row& row, RecordValues& record) const;

  // The trimmed text of a field's cell or constant; empty when not given.
  std::string_view text_of(const Row& row, size_t field) const;
  // The same, untrimmed (notes are kept as written).
  std::string_view raw_text_of(const Row& row, size_t field) const;
  bool fail(Row& row, size_t field, std::string_view text, const std::string& problem) const;
  // An amount of a cell: false with the reason when it does not read; an
  // empty cell reads as none unless `required`.
  bool amount(Row& row, size_t field, const char* member, bool required) const;
  // The currency written in the amount `text` of `field`, kept as the row's
  // amounts' currency; `number` is then the amount without it. False with
  // the reason when it cannot be the row's.
  bool amount_currency(Row& row, size_t field, std::string_view text, std::string& number) const;
  // The code a "$" alone stands for, if the plan or the player says.
  std::optional<std::string> dollar_code() const;
  bool whole_number(Row& row, size_t field, const char* member) const;
  // The reason a refusal of the reading rule gives the row.
  std::string reason_of(const Row& row, const ValidationError& refusal) const;

  const ImportPlan& plan_;
  size_t cells_needed_ = 0;  // one past the highest column the plan reads
  size_t header_cells_;
  bool type_from_game_;      // one column gives both the game and the type
  // Game-type texts repeat on almost every row: each is looked up once.
  std::unordered_map<std::string, std::string> type_cache_;
  std::optional<std::string> player_currency_;
  mutable bool asks_which_dollar_ = false;
};

// A cell as a reason quotes it: at most 40 characters, cut on a character boundary.
std::string quoted_cell(std::string_view text);

}  // namespace varnio
