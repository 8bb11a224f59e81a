// The ledger's tables of the fake's data API (wallets, ledger_entries) as
// supabase/migrations/ creates them, written out here rather than made from
// the program's lists, as the sessions' are (see fake_data.cpp).
#include <cmath>
#include <string>

#include "fake_state.hpp"

namespace varnio::fake {

namespace {

std::string text_of(const Json& v, const char* name) { return v[name].is_string() ? v[name].get<std::string>() : ""; }

std::optional<std::string> violated_wallet_check(const StoredRow& row) {
  const Json& v = row.values;
  std::string name = text_of(v, "name");
  if (!v["name"].is_string() || name.empty() || server_char_length(name) > 60) return "wallets_name_is_1_to_60_characters";
  std::string kind = text_of(v, "kind");
  if (kind != "cash" && kind != "online" && kind != "other") return "wallets_kind_is_cash_online_or_other";
  if (v["currency"].is_string() && server_char_length(text_of(v, "currency")) > 10) return "wallets_currency_at_most_10_characters";
  if (!(v["archived"] == 0 || v["archived"] == 1)) return "wallets_archived_is_0_or_1";
  return std::nullopt;
}

std::optional<std::string> violated_entry_check(const StoredRow& row) {
  const Json& v = row.values;
  std::string kind = text_of(v, "kind");
  if (kind != "deposit" && kind != "withdrawal" && kind != "transfer" && kind != "bonus" && kind != "adjustment")
    return "ledger_entries_kind_is_known";
  if (!finite_number(v["amount"])) return "ledger_entries_amount_fits_the_kind";
  double amount = v["amount"].get<double>();
  if (kind == "adjustment" ? amount == 0 : amount <= 0) return "ledger_entries_amount_fits_the_kind";
  if (std::fabs(amount) > 1e12) return "ledger_entries_amount_within_1e12";
  if (!v["date"].is_string() || !server_calendar_date(text_of(v, "date"))) return "ledger_entries_date_is_a_calendar_date";
  if (!v["wallet"].is_string() || text_of(v, "wallet").empty()) return "ledger_entries_wallet_is_named";
  bool to_wallet = v["to_wallet"].is_string() && !text_of(v, "to_wallet").empty();
  if (kind == "transfer" ? !to_wallet || text_of(v, "to_wallet") == text_of(v, "wallet") : !v["to_wallet"].is_null())
    return "ledger_entries_transfer_names_another_wallet";
  if (v["note"].is_string() && server_char_length(text_of(v, "note")) > 1000)
    return "ledger_entries_note_at_most_1000_characters";
  if (kind == "adjustment" && !v["note"].is_string()) return "ledger_entries_adjustment_has_a_note";
  return std::nullopt;
}

}  // namespace

const std::vector<LedgerTable>& ledger_tables() {
  static const std::vector<LedgerTable> tables = {
      {"wallets",
       {{"uuid", ColumnKind::Text},
        {"user_id", ColumnKind::Uuid},
        {"updated_at", ColumnKind::Time},
        {"deleted", ColumnKind::Bool},
        {"received_at", ColumnKind::Time},
        {"name", ColumnKind::Text},
        {"kind", ColumnKind::Text},
        {"currency", ColumnKind::Text},
        {"archived", ColumnKind::BigInt}},
       violated_wallet_check},
      {"ledger_entries",
       {{"uuid", ColumnKind::Text},
        {"user_id", ColumnKind::Uuid},
        {"updated_at", ColumnKind::Time},
        {"deleted", ColumnKind::Bool},
        {"received_at", ColumnKind::Time},
        {"kind", ColumnKind::Text},
        {"amount", ColumnKind::Double},
        {"date", ColumnKind::Text},
        {"wallet", ColumnKind::Text},
        {"to_wallet", ColumnKind::Text},
        {"note", ColumnKind::Text}},
       violated_entry_check},
  };
  return tables;
}

}  // namespace varnio::fake
