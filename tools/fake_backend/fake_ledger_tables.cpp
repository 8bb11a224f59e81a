// The tables of the fake's data API beside the sessions (wallets,
// ledger_entries, rates, deals, deal_entries) as supabase/migrations/ creates them, written out
// here rather than made from the program's lists, as the sessions' are (see
// fake_data.cpp).
#include <cmath>
#include <string>

#include "fake_state.hpp"

namespace varnio::fake {

namespace {

std::string text_of(const Json& v, const char* name) { return v[name].is_string() ? v[name].get<std::string>() : ""; }

// Not empty, and no white space at either end: what every version of the
// program writes as a wallet's currency label.
bool trimmed_label(const std::string& text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  return !text.empty() && !space(text.front()) && !space(text.back());
}

std::optional<std::string> violated_wallet_check(const StoredRow& row) {
  const Json& v = row.values;
  std::string name = text_of(v, "name");
  if (!v["name"].is_string() || name.empty() || server_char_length(name) > 60) return "wallets_name_is_1_to_60_characters";
  std::string kind = text_of(v, "kind");
  if (kind != "cash" && kind != "online" && kind != "other") return "wallets_kind_is_cash_online_or_other";
  if (v["currency"].is_string() && server_char_length(text_of(v, "currency")) > 10) return "wallets_currency_at_most_10_characters";
  if (v["currency"].is_string() && !trimmed_label(text_of(v, "currency"))) return "wallets_currency_is_a_trimmed_label";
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
  if (!v["received_amount"].is_null()) {
    if (!finite_number(v["received_amount"]) || v["received_amount"].get<double>() <= 0 ||
        v["received_amount"].get<double>() > 1e12)
      return "ledger_entries_received_amount_above_0_within_1e12";
    if (kind != "transfer") return "ledger_entries_received_amount_only_for_a_transfer";
  }
  return std::nullopt;
}

// A rate's date as the rates' check has it: YYYY-MM-DD, zero-padded, a real day.
bool padded_calendar_date(const std::string& text) {
  return text.size() == 10 && text[7] == '-' && server_calendar_date(text);
}

std::optional<std::string> violated_rate_check(const StoredRow& row) {
  const Json& v = row.values;
  if (!v["date"].is_string() || !padded_calendar_date(text_of(v, "date"))) return "rates_date_is_a_calendar_date";
  if (!v["currency"].is_string() || !currency_form(text_of(v, "currency")))
    return "rates_currency_is_three_capital_letters";
  if (text_of(v, "currency") == "EUR") return "rates_currency_is_not_the_base";
  if (!finite_number(v["rate"]) || v["rate"].get<double>() <= 0) return "rates_rate_is_finite_and_above_0";
  return std::nullopt;
}

// A percent term: a finite number above 0 (or at least 0) and at most 100.
bool percent(const Json& value, bool zero_allowed) {
  if (!finite_number(value)) return false;
  double number = value.get<double>();
  return (zero_allowed ? number >= 0 : number > 0) && number <= 100;
}

std::optional<std::string> violated_deal_check(const StoredRow& row) {
  const Json& v = row.values;
  std::string name = text_of(v, "name");
  if (!v["name"].is_string() || !trimmed_label(name) || server_char_length(name) > 60)
    return "deals_name_is_1_to_60_trimmed_characters";
  std::string kind = text_of(v, "kind");
  if (kind != "sale" && kind != "backing" && kind != "swap") return "deals_kind_is_sale_backing_or_swap";
  bool sale = kind == "sale", backing = kind == "backing", swap = kind == "swap";
  if (sale ? !finite_number(v["markup"]) || v["markup"].get<double>() < 1 : !v["markup"].is_null())
    return "deals_markup_at_least_1_for_a_sale_only";
  if (backing ? !percent(v["share"], false) : !v["share"].is_null()) return "deals_share_above_0_to_100_for_backing_only";
  if (backing ? !percent(v["cut"], true) : !v["cut"].is_null()) return "deals_cut_0_to_100_for_backing_only";
  if (backing ? !(v["makeup"] == 0 || v["makeup"] == 1) : !v["makeup"].is_null())
    return "deals_makeup_0_or_1_for_backing_only";
  if (swap ? !percent(v["swap_percent"], false) : !v["swap_percent"].is_null())
    return "deals_swap_percent_above_0_to_100_for_a_swap_only";
  for (const char* date : {"start_date", "end_date"})
    if (!v[date].is_null() && !(v[date].is_string() && text_of(v, date).size() == 10 && server_calendar_date(text_of(v, date))))
      return std::string("deals_") + date + "_is_a_calendar_date";
  if (v["start_date"].is_string() && v["end_date"].is_string() && text_of(v, "end_date") < text_of(v, "start_date"))
    return "deals_start_date_not_after_end_date";
  if (v["note"].is_string() && (!trimmed_label(text_of(v, "note")) || server_char_length(text_of(v, "note")) > 1000))
    return "deals_note_1_to_1000_trimmed_characters";
  if (!(v["archived"] == 0 || v["archived"] == 1)) return "deals_archived_is_0_or_1";
  return std::nullopt;
}

std::optional<std::string> violated_deal_entry_check(const StoredRow& row) {
  const Json& v = row.values;
  if (!v["deal"].is_string() || !trimmed_label(text_of(v, "deal")) || server_char_length(text_of(v, "deal")) > 64)
    return "deal_entries_deal_is_named";
  std::string kind = text_of(v, "kind");
  if (kind != "payment_in" && kind != "payment_out" && kind != "settlement" && kind != "swap_received")
    return "deal_entries_kind_is_known";
  if (!v["date"].is_string() || text_of(v, "date").size() != 10 || !server_calendar_date(text_of(v, "date")))
    return "deal_entries_date_is_a_calendar_date";
  if (!finite_number(v["amount"]) || std::fabs(v["amount"].get<double>()) > 1e12)
    return "deal_entries_amount_within_1e12";
  double amount = v["amount"].get<double>();
  if (kind != "settlement" && !(amount > 0)) return "deal_entries_amount_above_0_unless_a_settlement";
  bool wallet = v["wallet"].is_string();
  if (wallet && (!trimmed_label(text_of(v, "wallet")) || server_char_length(text_of(v, "wallet")) > 64))
    return "deal_entries_wallet_is_a_trimmed_uuid";
  if (!wallet && amount != 0) return "deal_entries_money_names_a_wallet";
  if (v["note"].is_string() && (!trimmed_label(text_of(v, "note")) || server_char_length(text_of(v, "note")) > 1000))
    return "deal_entries_note_1_to_1000_trimmed_characters";
  return std::nullopt;
}

// The columns every synced table has before its fields, in the server's order.
std::vector<Column> with_bookkeeping(std::vector<Column> fields) {
  std::vector<Column> columns = {{"uuid", ColumnKind::Text},
                                 {"user_id", ColumnKind::Uuid},
                                 {"updated_at", ColumnKind::Time},
                                 {"deleted", ColumnKind::Bool},
                                 {"received_at", ColumnKind::Time}};
  columns.insert(columns.end(), fields.begin(), fields.end());
  return columns;
}

}  // namespace

const std::vector<LedgerTable>& ledger_tables() {
  static const std::vector<LedgerTable> tables = {
      {"wallets",
       with_bookkeeping({{"name", ColumnKind::Text},
        {"kind", ColumnKind::Text},
        {"currency", ColumnKind::Text},
        {"archived", ColumnKind::BigInt}}),
       violated_wallet_check, &FakeBackend::State::without_ledger},
      {"ledger_entries",
       with_bookkeeping({{"kind", ColumnKind::Text},
        {"amount", ColumnKind::Double},
        {"date", ColumnKind::Text},
        {"wallet", ColumnKind::Text},
        {"to_wallet", ColumnKind::Text},
        {"note", ColumnKind::Text},
        {"received_amount", ColumnKind::Double}}),
       violated_entry_check, &FakeBackend::State::without_ledger},
      {"rates",
       with_bookkeeping({{"date", ColumnKind::Text},
        {"currency", ColumnKind::Text},
        {"rate", ColumnKind::Double}}),
       violated_rate_check, &FakeBackend::State::without_rates},
      {"deals",
       with_bookkeeping({{"name", ColumnKind::Text},
        {"kind", ColumnKind::Text},
        {"markup", ColumnKind::Double},
        {"share", ColumnKind::Double},
        {"cut", ColumnKind::Double},
        {"makeup", ColumnKind::BigInt},
        {"swap_percent", ColumnKind::Double},
        {"start_date", ColumnKind::Text},
        {"end_date", ColumnKind::Text},
        {"note", ColumnKind::Text},
        {"archived", ColumnKind::BigInt}}),
       violated_deal_check, &FakeBackend::State::without_deals},
      {"deal_entries",
       with_bookkeeping({{"deal", ColumnKind::Text},
        {"kind", ColumnKind::Text},
        {"date", ColumnKind::Text},
        {"amount", ColumnKind::Double},
        {"wallet", ColumnKind::Text},
        {"note", ColumnKind::Text}}),
       violated_deal_entry_check, &FakeBackend::State::without_deals},
  };
  return tables;
}

}  // namespace varnio::fake
