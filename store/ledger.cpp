#include "store/ledger.hpp"

#include <cmath>

#include "base/clock.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"
#include "store/edit_stamp.hpp"
#include "store/field_rules.hpp"
#include "store/ledger_tables.hpp"
#include "store/session_details.hpp"
#include "store/wallets.hpp"

namespace varnio {

namespace {

bool known_kind(const std::string& kind) {
  return kind == "deposit" || kind == "withdrawal" || kind == "transfer" || kind == "bonus" || kind == "adjustment";
}

std::optional<std::string> optional_uuid(const Json& value, const char* what) {
  if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty())) return std::nullopt;
  return read_wallet_uuid(value, what);
}

// The wallets an entry may name: open ones, or the ones the stored entry
// already names in the same place (`stored`: the entry before an edit), so
// that an entry of an archived wallet, or of one this computer holds only as
// a tombstone until the next sync brings it back, can still be corrected.
struct StoredWallets {
  std::optional<std::string> wallet, to_wallet;
};

void check_wallets(Connection& conn, const LedgerEntryValues& values, const StoredWallets& stored = {}) {
  if (values.wallet != stored.wallet) check_wallet_open(conn, values.wallet);
  if (values.to_wallet && values.to_wallet != stored.to_wallet) check_wallet_open(conn, *values.to_wallet);
}

StoredWallets stored_wallets(Connection& conn, int64_t id) {
  Statement row = conn.prepare("SELECT wallet, to_wallet FROM ledger_entries WHERE id=?");
  row.bind(1, id);
  if (!row.step()) return {};
  return {row.opt_text(0), row.opt_text(1)};
}

int64_t live_entry_id(Connection& conn, const Json& uuid) {
  if (!uuid.is_string()) throw ValidationError("Entry must name a ledger entry.");
  Statement find = conn.prepare("SELECT id FROM ledger_entries WHERE uuid=? AND deleted=0 LIMIT 1");
  find.bind(1, uuid.get_ref<const std::string&>());
  if (!find.step()) throw ValidationError("No such ledger entry.");
  return find.int64(0);
}

// The values in the order of LEDGER_ENTRY_FIELDS.
void bind_entry(Statement& statement, const LedgerEntryValues& values) {
  statement.bind(1, values.kind)
      .bind(2, values.amount)
      .bind(3, values.date)
      .bind(4, values.wallet)
      .bind(5, values.to_wallet)
      .bind(6, values.note)
      .bind(7, values.received_amount);
}
constexpr int FIRST_AFTER_FIELDS = static_cast<int>(LEDGER_ENTRY_FIELDS.size()) + 1;

struct EntryFilterSql {
  std::string where = "deleted=0";
  std::vector<Json> params;
};

EntryFilterSql entry_filter(const Json& filter) {
  EntryFilterSql sql;
  if (filter.is_null()) return sql;
  if (!filter.is_object()) throw ValidationError("The filter must be an object.");
  auto add = [&](const char* name, const char* condition, int uses = 1) {
    const Json& value = member_or_null(filter, name);
    if (value.is_null() || value == "") return;
    if (!value.is_string()) throw ValidationError(std::string("The filter's ") + name + " must be text.");
    sql.where += condition;
    for (int i = 0; i < uses; ++i) sql.params.push_back(value);
  };
  add("wallet", " AND (wallet=? OR to_wallet=?)", 2);
  add("kind", " AND kind=?");
  add("start_date", " AND date>=?");
  add("end_date", " AND date<=?");
  return sql;
}

// A transfer's amount received: a number above 0 within the amount bound;
// null or "" is none.
std::optional<double> received_amount(const LedgerEntryValues& entry, const Json& value) {
  const RecordField& field = LEDGER_ENTRY_FIELDS[ENTRY_RECEIVED_AMOUNT];
  if (value.is_null() || value == "") return std::nullopt;
  double amount = 0;
  try {
    amount = read_number(value, field.label) + 0.0;
  } catch (const ValidationError& e) {
    throw ValidationError(e.what(), field.name, e.code());
  }
  if (!(amount > 0)) refuse_field(field, error_code::BELOW_MIN, "must be above 0.");
  if (entry.kind != "transfer") refuse_field(field, error_code::CONFLICT, "belongs to a transfer only.");
  return amount;
}

}  // namespace

LedgerEntryValues ledger_entry_values(const Json& fields) {
  if (!fields.is_object()) throw ValidationError("Expected a ledger entry object.");
  LedgerEntryValues values;
  const Json& kind = member_or_null(fields, "kind");
  if (!kind.is_string() || !known_kind(kind.get<std::string>()))
    throw ValidationError("Kind must be deposit, withdrawal, transfer, bonus or adjustment.");
  values.kind = kind.get<std::string>();
  const Json& amount = member_or_null(fields, "amount");
  if (amount.is_null()) throw ValidationError("Amount required.");
  values.amount = read_number(amount, "Amount") + 0.0;
  if (!std::isfinite(values.amount)) throw ValidationError("Amount must be a number.");
  if (values.kind == "adjustment") {
    if (values.amount == 0) throw ValidationError("An adjustment must not be 0.");
  } else if (!(values.amount > 0)) {
    throw ValidationError("Amount must be above 0.");
  }
  const Json& date = member_or_null(fields, "date");
  if (!date.is_string() || !is_date_form(date.get_ref<const std::string&>()))
    throw ValidationError("Date must be a real calendar date written as YYYY-MM-DD.");
  values.date = date.get<std::string>();
  values.wallet = read_wallet_uuid(member_or_null(fields, "wallet"));
  values.to_wallet = optional_uuid(member_or_null(fields, "to_wallet"), "The transfer's destination");
  if (values.kind == "transfer") {
    if (!values.to_wallet) throw ValidationError("A transfer needs the wallet it goes to.");
    if (*values.to_wallet == values.wallet) throw ValidationError("A transfer goes to another wallet.");
  } else if (values.to_wallet) {
    throw ValidationError("Only a transfer names a second wallet.");
  }
  const Json& note = member_or_null(fields, "note");
  if (!note.is_null()) {
    std::string text = read_field_text(LEDGER_ENTRY_FIELDS[ENTRY_NOTE], note);
    if (!trim(text).empty()) values.note = std::move(text);
  }
  if (values.kind == "adjustment" && !values.note) throw ValidationError("An adjustment needs a note saying why.");
  values.received_amount = received_amount(values, member_or_null(fields, "received_amount"));
  return values;
}

Json ledger_entry_object(const std::string& uuid, const LedgerEntryValues& values) {
  return Json{{"uuid", uuid},
              {"kind", values.kind},
              {"amount", values.amount},
              {"date", values.date},
              {"wallet", values.wallet},
              {"to_wallet", values.to_wallet ? Json(*values.to_wallet) : Json(nullptr)},
              {"note", values.note ? Json(*values.note) : Json(nullptr)},
              {"received_amount", values.received_amount ? Json(*values.received_amount) : Json(nullptr)}};
}

Json get_ledger_entries(const std::string& db_file, const Json& filter, const Json& offset_arg,
                        const Json& limit_arg) {
  EntryFilterSql where = entry_filter(filter);
  int64_t offset = offset_arg.is_null() ? 0 : read_integer(offset_arg, "Offset");
  int64_t limit = limit_arg.is_null() ? 100 : read_integer(limit_arg, "Limit");
  if (offset < 0) throw ValidationError("Offset must not be negative.");
  if (limit < 1 || limit > MAX_LEDGER_PAGE_LIMIT) throw ValidationError("Limit must be from 1 to 1000.");
  Connection conn = get_conn(db_file);
  auto bind_where = [&](Statement& statement) {
    int index = 1;
    for (const Json& param : where.params) statement.bind_json(index++, param);
    return index;
  };
  Statement count = conn.prepare("SELECT COUNT(*) FROM ledger_entries WHERE " + where.where);
  bind_where(count);
  count.step();
  Statement rows = conn.prepare("SELECT uuid," + field_list(LEDGER_ENTRIES_TABLE) + " FROM ledger_entries WHERE " +
                                where.where + " ORDER BY date DESC, id DESC LIMIT ? OFFSET ?");
  int next = bind_where(rows);
  rows.bind(next, limit).bind(next + 1, offset);
  Json entries = Json::array();
  int64_t unreadable = 0;
  Json message = nullptr;
  while (rows.step()) {
    try {
      entries.push_back(ledger_entry_object(rows.text(0), ledger_entry_values(row_fields(rows, 1, LEDGER_ENTRIES_TABLE))));
    } catch (const ValidationError& e) {
      if (unreadable++ == 0) message = "A ledger entry was skipped: " + std::string(e.what());
    }
  }
  return Json{{"total", count.int64(0)},
              {"entries", std::move(entries)},
              {"unreadable", unreadable},
              {"unreadable_message", message}};
}

Json add_ledger_entry(const std::string& db_file, const Json& fields) {
  LedgerEntryValues values = ledger_entry_values(fields);
  Connection conn = get_conn(db_file);
  check_wallets(conn, values);
  Statement insert = prepare_ledger_entry_insert(conn);
  std::string uuid = insert_new_ledger_entry(insert, values);
  conn.commit();
  return ledger_entry_object(uuid, values);
}

Statement prepare_ledger_entry_insert(Connection& conn) {
  return conn.prepare(
      "INSERT INTO ledger_entries(" + field_list(LEDGER_ENTRIES_TABLE) + ",uuid,updated_at,deleted) "
      "VALUES(?,?,?,?,?,?,?,?,?,0)");
}

std::string insert_new_ledger_entry(Statement& insert, const LedgerEntryValues& values) {
  std::string uuid = new_uuid();
  insert.reset();
  bind_entry(insert, values);
  insert.bind(FIRST_AFTER_FIELDS, uuid).bind(FIRST_AFTER_FIELDS + 1, now_iso()).run();
  return uuid;
}

void update_ledger_entry(const std::string& db_file, const Json& uuid, const Json& fields) {
  LedgerEntryValues values = ledger_entry_values(fields);
  Connection conn = get_conn(db_file);
  int64_t id = live_entry_id(conn, uuid);
  check_wallets(conn, values, stored_wallets(conn, id));
  Statement update = conn.prepare(
      "UPDATE ledger_entries SET " + field_list(LEDGER_ENTRIES_TABLE, "=?") + ",updated_at=? WHERE id=?");
  bind_entry(update, values);
  update.bind(FIRST_AFTER_FIELDS, edit_stamp_of(conn, "ledger_entries", id)).bind(FIRST_AFTER_FIELDS + 1, id).run();
  conn.commit();
}

void delete_ledger_entry(const std::string& db_file, const Json& uuid) {
  Connection conn = get_conn(db_file);
  int64_t id = live_entry_id(conn, uuid);
  conn.prepare("UPDATE ledger_entries SET deleted=1, updated_at=? WHERE id=?")
      .bind(1, edit_stamp_of(conn, "ledger_entries", id))
      .bind(2, id)
      .run();
  conn.commit();
}

bool ledger_has_entries(Connection& conn) {
  Statement any = conn.prepare("SELECT 1 FROM ledger_entries WHERE deleted=0 LIMIT 1");
  return any.step();
}

}  // namespace varnio
