#include "transfer/ledger_csv.hpp"

#include <map>
#include <optional>

#include "base/errors.hpp"
#include "base/result.hpp"
#include "base/values.hpp"
#include "store/db.hpp"
#include "store/ledger.hpp"
#include "store/ledger_tables.hpp"
#include "store/wallets.hpp"
#include "transfer/csv_export.hpp"
#include "transfer/csv_reader.hpp"
#include "transfer/import_csv.hpp"
#include "transfer/readers/name_key.hpp"
#include "transfer/readers/number_styles.hpp"

namespace varnio {

namespace {

constexpr const char* HEADER = "date,kind,amount,wallet,wallet_kind,to_wallet,to_wallet_kind,note";
constexpr size_t ERRORS_LISTED = 20;

// The column each header key reads into.
std::optional<std::string> column_of(const std::string& key) {
  static const std::map<std::string, std::string> names = {
      {"date", "date"},     {"kind", "kind"},         {"type", "kind"},          {"amount", "amount"},
      {"wallet", "wallet"}, {"site", "wallet"},       {"room", "wallet"},        {"account", "wallet"},
      {"walletkind", "wallet_kind"}, {"towallet", "to_wallet"}, {"towalletkind", "to_wallet_kind"},
      {"note", "note"}, {"notes", "note"},
  };
  auto found = names.find(key);
  if (found == names.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> kind_of(const std::string& word) {
  static const std::map<std::string, std::string> kinds = {
      {"deposit", "deposit"},       {"withdrawal", "withdrawal"}, {"withdraw", "withdrawal"},
      {"cashout", "withdrawal"},    {"transfer", "transfer"},     {"bonus", "bonus"},
      {"rakeback", "bonus"},        {"bonusrakeback", "bonus"},   {"adjustment", "adjustment"},
  };
  auto found = kinds.find(name_key(word));
  if (found == kinds.end()) return std::nullopt;
  return found->second;
}

Json amount_of(const std::string& text) {
  if (auto plain = parse_decimal(text)) return *plain;
  if (auto read = read_amount(text, NumberStyle::DecimalPoint)) return *read;
  if (auto read = read_amount(text, NumberStyle::DecimalComma)) return *read;
  return text;  // refused by the entry's reading rules, with their message
}

}  // namespace

int64_t write_ledger_csv(const std::string& db_file, const std::string& path) {
  Connection conn = get_conn(db_file);
  std::map<std::string, std::pair<std::string, std::string>> wallets;  // uuid -> name, kind
  {
    Statement rows = conn.prepare("SELECT uuid, name, kind FROM wallets WHERE deleted=0");
    while (rows.step()) wallets[rows.text(0)] = {rows.text(1), rows.text(2)};
  }
  auto name_of = [&](const std::optional<std::string>& uuid) -> std::string {
    if (!uuid) return "";
    auto found = wallets.find(*uuid);
    return found == wallets.end() ? *uuid : found->second.first;
  };
  std::string text = std::string(HEADER) + "\r\n";
  Statement rows = conn.prepare("SELECT " + field_list(LEDGER_ENTRIES_TABLE) +
                                " FROM ledger_entries WHERE deleted=0 ORDER BY date, id");
  int64_t count = 0;
  while (rows.step()) {
    LedgerEntryValues entry;
    try {
      entry = ledger_entry_values(row_fields(rows, 0, LEDGER_ENTRIES_TABLE));
    } catch (const ValidationError&) {
      continue;  // a damaged row is left out, as the reads leave it out
    }
    auto kind_of_wallet = [&](const std::optional<std::string>& uuid) -> std::string {
      auto found = uuid ? wallets.find(*uuid) : wallets.end();
      return found == wallets.end() ? "" : found->second.second;
    };
    text += csv_text_cell(entry.date) + "," + entry.kind + "," + export_number_text(entry.amount) + "," +
            csv_text_cell(name_of(entry.wallet)) + "," + kind_of_wallet(entry.wallet) + "," +
            csv_text_cell(name_of(entry.to_wallet)) + "," + kind_of_wallet(entry.to_wallet) + "," +
            csv_text_cell(entry.note.value_or("")) + "\r\n";
    ++count;
  }
  rows.reset();
  write_export_file(path, text);
  return count;
}

Json import_ledger_csv(const std::string& db_file, const std::string& path) {
  std::vector<CsvRecord> records;
  try {
    records = read_csv(read_csv_file_text(path));
  } catch (const std::exception& e) {
    return error_result(e.what());
  }
  if (records.empty()) return error_result("The file is empty.");
  std::map<std::string, size_t> columns;
  for (size_t i = 0; i < records[0].size(); ++i)
    if (auto column = column_of(name_key(records[0][i])); column && !columns.count(*column)) columns[*column] = i;
  for (const char* needed : {"date", "kind", "amount", "wallet"})
    if (!columns.count(needed))
      return error_result(std::string("The file has no ") + needed + " column; the first line must name its columns.");

  // Live wallets by name, compared as the uniqueness rule compares them.
  std::map<std::string, std::string> wallet_by_name;
  const Json listed = get_wallets(db_file);
  for (const Json& wallet : listed["wallets"])
    if (!wallet["archived"].get<bool>()) wallet_by_name[ascii_lower(wallet["name"].get<std::string>())] = wallet["uuid"];
  int64_t created = 0, imported = 0, skipped = 0;
  Json errors = Json::array();
  auto wallet_named = [&](const std::string& name, const std::string& kind) -> std::string {
    auto found = wallet_by_name.find(ascii_lower(name));
    if (found != wallet_by_name.end()) return found->second;
    std::string wallet_kind = kind == "cash" || kind == "online" ? kind : "other";
    std::string uuid = add_wallet(db_file, Json{{"name", name}, {"kind", wallet_kind}})["uuid"];
    ++created;
    return wallet_by_name[ascii_lower(name)] = uuid;
  };
  auto cell = [&](const CsvRecord& row, const char* column) -> std::string {
    auto at = columns.find(column);
    return at == columns.end() || at->second >= row.size() ? "" : row[at->second];
  };
  for (size_t line = 1; line < records.size(); ++line) {
    const CsvRecord& row = records[line];
    if (row.empty() || (row.size() == 1 && trim(row[0]).empty())) continue;
    try {
      std::optional<std::string> kind = kind_of(cell(row, "kind"));
      if (!kind) throw ValidationError("Kind \"" + cell(row, "kind") + "\" is not one the ledger knows.");
      Json amount = amount_of(cell(row, "amount"));
      if (*kind == "withdrawal" && amount.is_number() && amount.get<double>() < 0) amount = -amount.get<double>();
      std::string wallet_name(trim(cell(row, "wallet")));
      if (wallet_name.empty()) throw ValidationError("The row names no wallet.");
      Json fields = {{"kind", *kind}, {"amount", amount}, {"date", std::string(trim(cell(row, "date")))},
                     {"note", cell(row, "note").empty() ? Json(nullptr) : Json(cell(row, "note"))}};
      // The entry's own rules first, so that a bad row makes no wallet.
      Json checked = fields;
      checked["wallet"] = "-";
      std::string to_name(trim(cell(row, "to_wallet")));
      if (!to_name.empty()) checked["to_wallet"] = "+";
      ledger_entry_values(checked);
      fields["wallet"] = wallet_named(wallet_name, std::string(trim(cell(row, "wallet_kind"))));
      if (!to_name.empty()) fields["to_wallet"] = wallet_named(to_name, std::string(trim(cell(row, "to_wallet_kind"))));
      add_ledger_entry(db_file, fields);
      ++imported;
    } catch (const ValidationError& e) {
      ++skipped;
      if (errors.size() < ERRORS_LISTED) errors.push_back(Json{{"line", line + 1}, {"error", e.what()}});
    }
  }
  return ok_result({{"imported", imported}, {"wallets_created", created}, {"skipped", skipped}, {"errors", errors}});
}

}  // namespace varnio
