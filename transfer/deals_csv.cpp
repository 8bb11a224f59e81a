/*
 * Builds the whole export as one string in memory and hands it to write_export_file only after the
 * last row is read. Wallet names are loaded first, then one query walks the deals while a second,
 * prepared once, is rerun for each deal's entries. Both kinds of line fill the same sixteen
 * columns, so each pads with commas the cells it has no value for.
 */
#include "transfer/deals_csv.hpp"

#include <map>
#include <optional>

#include "base/errors.hpp"
#include "store/db.hpp"
#include "store/deals.hpp"
#include "transfer/csv_export.hpp"

namespace varnio {

namespace {

constexpr const char* HEADER =
    "record,deal,name,kind,markup,share,cut,makeup,swap_percent,start_date,end_date,archived,date,amount,wallet,note";

std::string number_cell(const std::optional<double>& value) { return value ? export_number_text(*value) : ""; }
std::string whole_cell(const std::optional<int64_t>& value) { return value ? std::to_string(*value) : ""; }
std::string text_cell(const std::optional<std::string>& value) { return value ? csv_text_cell(*value) : ""; }

}  // namespace

int64_t write_deals_csv(const std::string& db_file, const std::string& path) {
  Connection conn = get_conn(db_file);
  std::map<std::string, std::string> wallet_names;  // by uuid
  {
    Statement rows = conn.prepare("SELECT uuid, name FROM wallets WHERE deleted=0");
    while (rows.step()) wallet_names[rows.text(0)] = rows.text(1);
  }
  // No wallet gives an empty cell; a uuid absent from the map, such as a deleted wallet's, is
  // written itself.
  auto wallet_cell = [&](const std::optional<std::string>& uuid) -> std::string {
    if (!uuid) return "";
    auto found = wallet_names.find(*uuid);
    return csv_text_cell(found == wallet_names.end() ? *uuid : found->second);
  };
  std::string text = std::string(HEADER) + "\r\n";
  int64_t count = 0;
  Statement deals = conn.prepare("SELECT uuid," + field_list(DEALS_TABLE) +
                                 " FROM deals WHERE deleted=0 ORDER BY name, id");
  Statement entries = conn.prepare("SELECT " + field_list(DEAL_ENTRIES_TABLE) +
                                   " FROM deal_entries WHERE deleted=0 AND deal=? ORDER BY date, id");
  while (deals.step()) {
    DealValues deal;
    try {
      // Fields start at column 1, after the uuid. A deal that fails here loses its entries' lines
      // too, and neither is counted.
      deal = deal_values(row_fields(deals, 1, DEALS_TABLE));
    } catch (const ValidationError&) {
      continue;  // a damaged row is left out, as the reads leave it out
    }
    const std::string uuid = deals.text(0);
    // The four commas after archived leave date, amount and wallet empty.
    text += "deal," + csv_text_cell(uuid) + "," + csv_text_cell(deal.name) + "," + deal.kind + "," +
            number_cell(deal.markup) + "," + number_cell(deal.share) + "," + number_cell(deal.cut) + "," +
            whole_cell(deal.makeup) + "," + number_cell(deal.swap_percent) + "," + text_cell(deal.start_date) + "," +
            text_cell(deal.end_date) + "," + std::to_string(deal.archived) + ",,,," + text_cell(deal.note) + "\r\n";
    ++count;
    // SQLite refuses a new binding on a statement that has been stepped and not reset.
    entries.reset();
    entries.bind(1, uuid);
    while (entries.step()) {
      DealEntryValues entry;
      try {
        entry = deal_entry_values(row_fields(entries, 0, DEAL_ENTRIES_TABLE));
      } catch (const ValidationError&) {
        continue;
      }
      // Nine commas after the kind skip eight cells, markup to archived.
      text += "entry," + csv_text_cell(uuid) + "," + csv_text_cell(deal.name) + "," + entry.kind + ",,,,,,,,," +
              csv_text_cell(entry.date) + "," + export_number_text(entry.amount) + "," + wallet_cell(entry.wallet) +
              "," + text_cell(entry.note) + "\r\n";
      ++count;
    }
  }
  // Ends both reads before the file is written.
  deals.reset();
  entries.reset();
  write_export_file(path, text);
  return count;
}

}  // namespace varnio
