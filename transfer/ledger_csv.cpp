#include "transfer/ledger_csv.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "base/currencies.hpp"
#include "base/errors.hpp"
#include "base/result.hpp"
#include "base/values.hpp"
#include "store/db.hpp"
#include "store/ledger.hpp"
#include "store/ledger_tables.hpp"
#include "store/safety_copy.hpp"
#include "store/wallets.hpp"
#include "transfer/csv_export.hpp"
#include "transfer/csv_formula_guard.hpp"
#include "transfer/csv_reader.hpp"
#include "transfer/import_csv.hpp"
#include "transfer/import_wallets.hpp"
#include "transfer/ledger_csv_seam.hpp"
#include "transfer/ledger_duplicates.hpp"
#include "transfer/readers/name_key.hpp"
#include "transfer/readers/number_styles.hpp"

namespace varnio {

namespace test_seam {
std::function<void(int64_t)> ledger_entry_stored;
}  // namespace test_seam

namespace {

// The columns that came after the first version follow its eight.
constexpr const char* HEADER =
    "date,kind,amount,wallet,wallet_kind,to_wallet,to_wallet_kind,note,received_amount,to_currency,currency";
constexpr size_t ERRORS_LISTED = 20;

// The column each header key reads into.
std::optional<std::string> column_of(const std::string& key) {
  static const std::map<std::string, std::string> names = {
      {"date", "date"},     {"kind", "kind"},         {"type", "kind"},          {"amount", "amount"},
      {"wallet", "wallet"}, {"site", "wallet"},       {"room", "wallet"},        {"account", "wallet"},
      {"walletkind", "wallet_kind"}, {"towallet", "to_wallet"}, {"towalletkind", "to_wallet_kind"},
      {"note", "note"}, {"notes", "note"},
      {"receivedamount", "received_amount"}, {"received", "received_amount"},
      {"tocurrency", "to_currency"}, {"currency", "currency"},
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

// Where each column is found in the file's records, from its header.
class LedgerColumns {
 public:
  explicit LedgerColumns(const CsvRecord& header) {
    for (size_t i = 0; i < header.size(); ++i)
      if (auto column = column_of(name_key(header[i])); column && !at_.count(*column)) at_[*column] = i;
  }
  bool has(const std::string& column) const { return at_.count(column) > 0; }
  // The cell of `column` in `row`, empty when the file or the row has none.
  const std::string& cell(const CsvRecord& row, const std::string& column) const {
    static const std::string none;
    auto at = at_.find(column);
    return at == at_.end() || at->second >= row.size() ? none : row[at->second];
  }
  // The same for a cell the export writes as text: without the quote that
  // guards a formula-like text, as the sessions' import reads its texts.
  std::string text(const CsvRecord& row, const std::string& column) const {
    return without_formula_guard(std::string(cell(row, column)));
  }

 private:
  std::map<std::string, size_t> at_;
};

// A wallet as a row names it.
struct NamedWallet {
  std::string name;  // as the wallet's reading rules leave it
  std::string kind;  // the kind a wallet made for it gets
  std::optional<std::string> currency;  // the currency a wallet made for it gets
};

// One row read: the entry, its wallets still by name.
struct LedgerRow {
  LedgerEntryValues entry;
  NamedWallet wallet;
  std::optional<NamedWallet> to_wallet;
};

// A currency cell: a code or a sign of one currency; anything else names none.
NamedWallet named_wallet(const std::string& name, std::string_view kind, std::string_view currency) {
  std::string made_kind = kind == "cash" || kind == "online" ? std::string(kind) : "other";
  return {wallet_values(Json{{"name", name}, {"kind", made_kind}}).name, made_kind, currency_code_of(currency)};
}

// The row by the entry's and the wallets' reading rules, before any wallet is
// looked up or made, so that a row that fails makes none. Throws
// ValidationError naming the first problem.
LedgerRow read_ledger_row(const LedgerColumns& columns, const CsvRecord& row) {
  const std::string& kind_word = columns.cell(row, "kind");
  std::optional<std::string> kind = kind_of(kind_word);
  if (!kind) throw ValidationError("Kind \"" + kind_word + "\" is not one the ledger knows.");
  Json amount = amount_of(columns.cell(row, "amount"));
  if (*kind == "withdrawal" && amount.is_number() && amount.get<double>() < 0) amount = -amount.get<double>();
  const std::string wallet_name(trim(columns.text(row, "wallet")));
  if (wallet_name.empty()) throw ValidationError("The row names no wallet.");
  const std::string to_name(trim(columns.text(row, "to_wallet")));
  std::string note = columns.text(row, "note");
  // The wallets stand in by their names, compared as the wallets' names are,
  // so that the entry's rules see a transfer to the same wallet.
  Json fields = {{"kind", *kind},
                 {"amount", std::move(amount)},
                 {"date", std::string(trim(columns.text(row, "date")))},
                 {"wallet", ascii_lower(wallet_name)},
                 {"to_wallet", to_name.empty() ? Json(nullptr) : Json(ascii_lower(to_name))},
                 {"note", note.empty() ? Json(nullptr) : Json(std::move(note))}};
  if (const std::string& received = columns.cell(row, "received_amount"); !trim(received).empty())
    fields["received_amount"] = amount_of(received);
  LedgerRow read{ledger_entry_values(fields),
                 named_wallet(wallet_name, trim(columns.cell(row, "wallet_kind")), columns.cell(row, "currency")),
                 std::nullopt};
  if (!to_name.empty())
    read.to_wallet =
        named_wallet(to_name, trim(columns.cell(row, "to_wallet_kind")), columns.cell(row, "to_currency"));
  return read;
}

}  // namespace

int64_t write_ledger_csv(const std::string& db_file, const std::string& path) {
  Connection conn = get_conn(db_file);
  struct WalletCells {
    std::string name, kind, currency;
  };
  std::map<std::string, WalletCells> wallets;  // by uuid
  {
    Statement rows = conn.prepare("SELECT uuid, name, kind, currency FROM wallets WHERE deleted=0");
    while (rows.step())
      wallets[rows.text(0)] = {rows.text(1), rows.text(2),
                               rows.is_null(3) ? "" : wallet_currency_code(rows.text(3)).value_or("")};
  }
  auto name_of = [&](const std::optional<std::string>& uuid) -> std::string {
    if (!uuid) return "";
    auto found = wallets.find(*uuid);
    return found == wallets.end() ? *uuid : found->second.name;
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
    auto cells_of = [&](const std::optional<std::string>& uuid) -> WalletCells {
      auto found = uuid ? wallets.find(*uuid) : wallets.end();
      return found == wallets.end() ? WalletCells{} : found->second;
    };
    // A wallet's currency: the code its label reads as, empty for one that
    // counts in the player's currency.
    text += csv_text_cell(entry.date) + "," + entry.kind + "," + export_number_text(entry.amount) + "," +
            csv_text_cell(name_of(entry.wallet)) + "," + cells_of(entry.wallet).kind + "," +
            csv_text_cell(name_of(entry.to_wallet)) + "," + cells_of(entry.to_wallet).kind + "," +
            csv_text_cell(entry.note.value_or("")) + "," +
            (entry.received_amount ? export_number_text(*entry.received_amount) : "") + "," +
            cells_of(entry.to_wallet).currency + "," + cells_of(entry.wallet).currency + "\r\n";
    ++count;
  }
  rows.reset();
  write_export_file(path, text);
  return count;
}

Json import_ledger_csv(const std::string& db_file, const std::string& path, Duplicates duplicates) {
  // The file's text is held once; its records are read one at a time while
  // their entries are inserted.
  std::string text;
  try {
    text = read_csv_file_text(path);
  } catch (const std::exception& e) {
    return error_result(e.what());
  }
  CsvRecordReader records(text);
  CsvRecord header;
  if (!records.next(header)) return error_result("The file is empty.");
  LedgerColumns columns(header);
  for (const char* needed : {"date", "kind", "amount", "wallet"})
    if (!columns.has(needed))
      return error_result(std::string("The file has no ") + needed + " column; the first line must name its columns.");

  take_safety_copy(db_file, "import");
  Connection conn = get_conn(db_file);
  // The write lock first, waited for as any write waits: the look-ups below
  // (the ledger's entries, a wallet's name, each duplicate confirmed) then
  // read one unchanging ledger without taking and dropping the file's lock
  // each time, and the first insert never has to turn a read lock into a
  // write lock, which SQLite refuses at once when another connection is
  // waiting to commit.
  conn.exec("BEGIN IMMEDIATE");
  Statement insert = prepare_ledger_entry_insert(conn);
  LiveLedgerEntries live(conn);  // read before the first insert, so that only entries already in the ledger count
  WalletsByName wallets(conn, false);
  int64_t imported = 0, skipped = 0, duplicate_rows = 0;
  Json errors = Json::array();
  CsvRecord row;
  for (size_t line = 2; records.next(row); ++line) {
    if (row.empty() || (row.size() == 1 && trim(row[0]).empty())) continue;
    LedgerRow read;
    try {
      read = read_ledger_row(columns, row);
    } catch (const ValidationError& e) {
      ++skipped;
      if (errors.size() < ERRORS_LISTED) errors.push_back(Json{{"line", line}, {"error", e.what()}});
      continue;
    }
    LedgerEntryValues& entry = read.entry;
    entry.wallet = wallets.uuid_for(read.wallet.name, read.wallet.kind, read.wallet.currency);
    if (read.to_wallet)
      entry.to_wallet = wallets.uuid_for(read.to_wallet->name, read.to_wallet->kind, read.to_wallet->currency);
    if (live.size() && live.contains(entry)) {
      ++duplicate_rows;
      if (duplicates == Duplicates::Skip) continue;
    }
    insert_new_ledger_entry(insert, entry);
    ++imported;
    if (test_seam::ledger_entry_stored) test_seam::ledger_entry_stored(imported);
  }
  conn.commit();
  return ok_result({{"imported", imported},
                    {"wallets_created", wallets.created()},
                    {"skipped", skipped},
                    {"errors", errors},
                    {"duplicates", duplicate_rows}});
}

}  // namespace varnio
