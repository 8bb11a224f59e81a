/*
 * Checks, stores and lists deals and their entries. Incoming JSON goes through deal_values or
 * deal_entry_values, which refuse bad fields by throwing, then through deal_object or
 * deal_entry_object into a complete record whose members are bound in table order. Rows read back
 * for the lists take the same checks, and one that fails them is counted instead of ending the
 * list. Each add, update or delete opens its own connection, does its lookups and writes there and
 * commits last, so an exception on the way discards everything it wrote. Deleting only marks rows.
 */
#include "store/deals.hpp"

#include <array>
#include <string_view>

#include "base/clock.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"
#include "store/edit_stamp.hpp"
#include "store/field_rules.hpp"
#include "store/wallets.hpp"

namespace varnio {

namespace {

// Looks a field up by position, unlike the header's function of the same name, which builds one.
// The enum's order has to stay that of DEAL_FIELDS.
const RecordField& deal_field(DealFieldIndex index) { return DEAL_FIELDS[index]; }
const RecordField& entry_field(DealEntryFieldIndex index) { return DEAL_ENTRY_FIELDS[index]; }

// read_kind lists these in this order when it refuses a value, and the kinds in DEAL_TERMS must be
// spelled exactly the same to match.
constexpr std::array<std::string_view, 3> DEAL_KINDS = {"sale", "backing", "swap"};
constexpr std::array<std::string_view, 4> DEAL_ENTRY_KINDS = {"payment_in", "payment_out", "settlement",
                                                              "swap_received"};

// The terms of a deal, one row each: the kind it belongs to, its value when
// left out (none: required) and its range: above 0 or at least the field's
// least, and at most `most`.
struct DealTerm {
  DealFieldIndex field;
  std::string_view kind;
  std::optional<double> fallback;
  bool above_0;  // else at least the field's least
  std::optional<double> most;
};
// A further term also needs its own case in deal_values, a member in DealValues and a key in
// deal_object. Fallbacks and limits are doubles even for makeup; read_term turns its result into
// an integer.
constexpr std::array<DealTerm, 5> DEAL_TERMS = {{
    {DEAL_MARKUP, "sale", 1.0, false, std::nullopt},
    {DEAL_SHARE, "backing", 100.0, true, 100.0},
    {DEAL_CUT, "backing", std::nullopt, false, 100.0},
    {DEAL_MAKEUP, "backing", 0.0, false, 1.0},
    {DEAL_SWAP_PERCENT, "swap", std::nullopt, true, 100.0},
}};

// The term's value as the deal of `kind` holds it: null when it belongs to
// another kind, its default when left out.
Json read_term(const DealTerm& term, const std::string& kind, const Json& fields) {
  const RecordField& field = deal_field(term.field);
  const Json& value = field_member(fields, field);
  bool given = field_given(field, value);
  // A term of another kind may be present as null, which is how deal_object writes it, so a stored
  // record passes when read back. A real value is refused: a swap with a markup of 1.2 is a
  // conflict.
  if (kind != term.kind) {
    if (given)
      refuse_field(field, error_code::CONFLICT, "belongs to a " + std::string(term.kind) + " deal only.");
    return nullptr;
  }
  if (!given) {
    if (!term.fallback) refuse_field(field, error_code::REQUIRED, "required.");
    return field.stored_as == StoredAs::Integer ? Json(static_cast<int64_t>(*term.fallback)) : Json(*term.fallback);
  }
  // Only the bounds the term itself carries are compared below; a field's least value travels with
  // the field handed to the reader.
  double number = field.stored_as == StoredAs::Integer ? static_cast<double>(read_field_whole(field, value))
                                                       : read_field_number(field, value);
  // Written as a negation so that NaN is refused too, which a plain "number <= 0" would let
  // through.
  if (term.above_0 && !(number > 0))
    refuse_field(field, error_code::BELOW_MIN, "must be above 0.");
  // A makeup of 2 exceeds 1 and is told "must be 0 or 1."; a share of 120 exceeds 100 and gets the
  // percent message. Choosing the text by storage type works because makeup is the only integer
  // term.
  if (term.most && number > *term.most)
    refuse_field(field, error_code::OUT_OF_RANGE,
                 field.stored_as == StoredAs::Integer ? "must be 0 or 1." : "must be at most 100 %.");
  return field.stored_as == StoredAs::Integer ? Json(static_cast<int64_t>(number)) : Json(number);
}

// Returns the trimmed text when it equals one of the kinds exactly, upper and lower case being
// different. There is no return after the last refusal, so refuse_field must throw.
std::string read_kind(const RecordField& field, const Json& value, std::span<const std::string_view> kinds) {
  if (!field_given(field, value)) refuse_field(field, error_code::REQUIRED, "required.");
  std::string kind = read_field_text(field, value, Trim::Yes);
  for (std::string_view known : kinds)
    if (kind == known) return kind;
  std::string list;
  // Joins the kinds for the message: the last gets " or ", those between get ", ". The three deal
  // kinds give "sale, backing or swap".
  for (size_t i = 0; i < kinds.size(); ++i)
    list += (i == 0 ? "" : i + 1 == kinds.size() ? " or " : ", ") + std::string(kinds[i]);
  refuse_field(field, error_code::CONFLICT, "must be " + list + ".");
}

std::optional<std::string> read_optional_text(const RecordField& field, const Json& value) {
  if (!field_given(field, value)) return std::nullopt;
  return read_field_text(field, value, Trim::Yes);
}

std::optional<std::string> read_optional_date(const RecordField& field, const Json& value) {
  if (!field_given(field, value)) return std::nullopt;
  if (!value.is_string()) refuse_field(field, error_code::NOT_TEXT, "must be text.");
  std::string text(trim(value.get_ref<const std::string&>()));
  // The fixed ten-character form makes text order equal date order, which the start and end
  // comparison in deal_values and the ORDER BY date of the entries rely on.
  if (text.size() != 10 || !is_date_form(text))
    refuse_field(field, error_code::BAD_DATE, "must be a real calendar date written as YYYY-MM-DD.");
  return text;
}

// Binds the object's member of each field, in table order, from parameter 1 on.
void bind_fields(Statement& statement, const Json& object, const LocalSyncedTable& table) {
  // The object must have a member for every field of the table, null included, because a const
  // JSON object cannot be indexed by a missing key. The statement's first parameters must follow
  // the same field order.
  int index = 1;
  for (const RecordField& field : table.fields) statement.bind_json(index++, object[field.name]);
}

// The row id of the live row `uuid` of `table`; `what` names such a row ("deal").
int64_t live_id(Connection& conn, const LocalSyncedTable& table, const Json& uuid, const char* what) {
  // Deleted rows count as absent. Callers also use this purely as an existence check and ignore
  // the id.
  if (!uuid.is_string()) throw ValidationError(std::string("Name the ") + what + " by its uuid.");
  Statement find = conn.prepare(std::string("SELECT id FROM ") + table.name + " WHERE uuid=? AND deleted=0 LIMIT 1");
  find.bind(1, uuid.get_ref<const std::string&>());
  if (!find.step()) throw ValidationError(std::string("No such ") + what + ".");
  return find.int64(0);
}

std::string insert_row(Connection& conn, const LocalSyncedTable& table, const Json& object) {
  std::string uuid = new_uuid();
  std::string marks;
  // One mark per field, then uuid and updated_at. A deal entry has six fields, so its uuid is
  // parameter 7 and its stamp parameter 8; a deal has eleven, giving 12 and 13.
  for (size_t i = 0; i < table.fields.size(); ++i) marks += "?,";
  Statement insert = conn.prepare(std::string("INSERT INTO ") + table.name + "(" + field_list(table) +
                                  ",uuid,updated_at,deleted) VALUES(" + marks + "?,?,0)");
  bind_fields(insert, object, table);
  int next = static_cast<int>(table.fields.size()) + 1;
  insert.bind(next, uuid).bind(next + 1, now_iso()).run();
  return uuid;
}

// Overwrites every field, so an edit must carry the whole record: a field left out ends up null or
// at its default instead of keeping its stored value. The uuid and the deleted mark stay.
void update_row(Connection& conn, const LocalSyncedTable& table, int64_t id, const Json& object) {
  Statement update =
      conn.prepare(std::string("UPDATE ") + table.name + " SET " + field_list(table, "=?") + ",updated_at=? WHERE id=?");
  bind_fields(update, object, table);
  int next = static_cast<int>(table.fields.size()) + 1;
  update.bind(next, edit_stamp_of(conn, table.name, id)).bind(next + 1, id).run();
}

// The row stays with its fields and a new stamp, so the deletion itself can sync. Every query here
// has to filter on deleted=0 to keep such rows out.
void delete_row(Connection& conn, const LocalSyncedTable& table, int64_t id) {
  conn.prepare(std::string("UPDATE ") + table.name + " SET deleted=1, updated_at=? WHERE id=?")
      .bind(1, edit_stamp_of(conn, table.name, id))
      .bind(2, id)
      .run();
}

// Only a newly named wallet must be open. An entry stored in a wallet closed since can still have
// its note edited, while moving it to another wallet checks that one. Without a stored wallet, any
// named one is checked.
void check_entry_wallet(Connection& conn, const DealEntryValues& values, const std::optional<std::string>& stored = {}) {
  if (values.wallet && values.wallet != stored) check_wallet_open(conn, *values.wallet);
}

}  // namespace

DealValues deal_values(const Json& fields) {
  if (!fields.is_object()) throw ValidationError("Expected a deal object.");
  DealValues values;
  const RecordField& name = deal_field(DEAL_NAME);
  if (!field_given(name, field_member(fields, name))) refuse_field(name, error_code::REQUIRED, "required.");
  values.name = read_field_text(name, field_member(fields, name), Trim::Yes);
  // The kind comes before the terms because it decides which of them are allowed, required or
  // defaulted.
  values.kind = read_kind(deal_field(DEAL_KIND), field_member(fields, deal_field(DEAL_KIND)), DEAL_KINDS);
  for (const DealTerm& term : DEAL_TERMS) {
    Json value = read_term(term, values.kind, fields);
    // Null here means the term belongs to another kind, so its member stays unset.
    if (value.is_null()) continue;
    switch (term.field) {
      case DEAL_MARKUP: values.markup = value.get<double>(); break;
      case DEAL_SHARE: values.share = value.get<double>(); break;
      case DEAL_CUT: values.cut = value.get<double>(); break;
      case DEAL_MAKEUP: values.makeup = value.get<int64_t>(); break;
      // Takes swap_percent, the one term without a case of its own; a new term lacking a case
      // would land here too.
      default: values.swap_percent = value.get<double>(); break;
    }
  }
  values.start_date = read_optional_date(deal_field(DEAL_START_DATE), field_member(fields, deal_field(DEAL_START_DATE)));
  values.end_date = read_optional_date(deal_field(DEAL_END_DATE), field_member(fields, deal_field(DEAL_END_DATE)));
  // Compares as text: "2024-01-31" sorts before "2024-02-01". Equal dates pass, and so does a deal
  // with only one of the two.
  if (values.start_date && values.end_date && *values.end_date < *values.start_date)
    refuse_field(deal_field(DEAL_END_DATE), error_code::CONFLICT, "must not be before the start date.");
  values.note = read_optional_text(deal_field(DEAL_NOTE), field_member(fields, deal_field(DEAL_NOTE)));
  const RecordField& archived = deal_field(DEAL_ARCHIVED);
  const Json& archived_value = field_member(fields, archived);
  // Accepts true and false as well as 1 and 0. Left out, it stays 0, so an update that omits it
  // reopens an archived deal.
  if (archived_value.is_boolean()) {
    values.archived = archived_value.get<bool>() ? 1 : 0;
  } else if (field_given(archived, archived_value)) {
    values.archived = read_field_whole(archived, archived_value);
    if (values.archived != 0 && values.archived != 1) refuse_field(archived, error_code::OUT_OF_RANGE, "must be 0 or 1.");
  }
  return values;
}

// Looks at the fields alone, without a database. Whether the deal exists and the wallet is open is
// checked by the writes, so a row read back stays readable after its deal is gone or its wallet
// closed.
DealEntryValues deal_entry_values(const Json& fields) {
  if (!fields.is_object()) throw ValidationError("Expected a deal entry object.");
  DealEntryValues values;
  const RecordField& deal = entry_field(DEAL_ENTRY_DEAL);
  std::optional<std::string> deal_uuid = read_optional_text(deal, field_member(fields, deal));
  if (!deal_uuid) refuse_field(deal, error_code::REQUIRED, "required.");
  values.deal = *deal_uuid;
  values.kind = read_kind(entry_field(DEAL_ENTRY_KIND), field_member(fields, entry_field(DEAL_ENTRY_KIND)),
                          DEAL_ENTRY_KINDS);
  const RecordField& date = entry_field(DEAL_ENTRY_DATE);
  std::optional<std::string> day = read_optional_date(date, field_member(fields, date));
  if (!day) refuse_field(date, error_code::REQUIRED, "required.");
  values.date = *day;
  const RecordField& amount = entry_field(DEAL_ENTRY_AMOUNT);
  const Json& amount_value = field_member(fields, amount);
  // Zero is not treated as missing, since a settlement may be 0.
  if (amount_value.is_null() || amount_value == "") refuse_field(amount, error_code::REQUIRED, "required.");
  values.amount = read_field_number(amount, amount_value);
  // A settlement of -50 passes as money paid by the player; a payment_out of -50 is refused, as
  // its direction is already in the kind.
  if (values.kind != "settlement" && !(values.amount > 0))
    refuse_field(amount, error_code::BELOW_MIN, "must be above 0 (only a settlement's may be 0 or below).");
  const RecordField& wallet = entry_field(DEAL_ENTRY_WALLET);
  values.wallet = read_optional_text(wallet, field_member(fields, wallet));
  // Only a settlement can still be 0 at this point, so it is the only kind that may go without a
  // wallet.
  if (!values.wallet && values.amount != 0)
    refuse_field(wallet, error_code::REQUIRED, "required: money paid or received moves a wallet.");
  values.note = read_optional_text(entry_field(DEAL_ENTRY_NOTE), field_member(fields, entry_field(DEAL_ENTRY_NOTE)));
  return values;
}

namespace {
// An unset value becomes an explicit null, which keeps its key in the object for bind_fields to
// find.
Json optional_json(const auto& value) { return value ? Json(*value) : Json(nullptr); }
}  // namespace

// The keys must equal the names in DEAL_FIELDS, since bind_fields looks members up by them.
// Nothing is checked here; the values are expected to come from deal_values.
Json deal_object(const std::string& uuid, const DealValues& v) {
  return Json{{"uuid", uuid},
              {"name", v.name},
              {"kind", v.kind},
              {"markup", optional_json(v.markup)},
              {"share", optional_json(v.share)},
              {"cut", optional_json(v.cut)},
              {"makeup", optional_json(v.makeup)},
              {"swap_percent", optional_json(v.swap_percent)},
              {"start_date", optional_json(v.start_date)},
              {"end_date", optional_json(v.end_date)},
              {"note", optional_json(v.note)},
              {"archived", v.archived}};
}

Json deal_entry_object(const std::string& uuid, const DealEntryValues& v) {
  return Json{{"uuid", uuid},       {"deal", v.deal},     {"kind", v.kind},
              {"date", v.date},     {"amount", v.amount}, {"wallet", optional_json(v.wallet)},
              {"note", optional_json(v.note)}};
}

Json get_deals(const std::string& db_file) {
  Connection conn = get_conn(db_file);
  // The uuid is column 0 and the fields follow, hence the 1 given to row_fields below. The id
  // settles the order of deals with the same name.
  Statement rows = conn.prepare("SELECT uuid," + field_list(DEALS_TABLE) +
                                " FROM deals WHERE deleted=0 ORDER BY archived, name, id");
  Json deals = Json::array();
  int64_t unreadable = 0;
  Json message = nullptr;
  while (rows.step()) {
    try {
      deals.push_back(deal_object(rows.text(0), deal_values(row_fields(rows, 1, DEALS_TABLE))));
    } catch (const ValidationError& e) {
      // Counts every failing row but keeps the first one's message: three bad rows give unreadable
      // 3 and one text. Errors other than ValidationError still end the whole read.
      if (unreadable++ == 0) message = "A deal was skipped: " + std::string(e.what());
    }
  }
  return Json{{"deals", std::move(deals)}, {"unreadable", unreadable}, {"unreadable_message", message}};
}

Json get_deal_entries(const std::string& db_file, const Json& deal, const Json& offset_arg, const Json& limit_arg) {
  if (!deal.is_string()) throw ValidationError("Deal must name a deal.");
  int64_t offset = offset_arg.is_null() ? 0 : read_integer(offset_arg, "Offset");
  int64_t limit = limit_arg.is_null() ? 100 : read_integer(limit_arg, "Limit");
  if (offset < 0) throw ValidationError("Offset must not be negative.");
  if (limit < 1 || limit > MAX_DEAL_ENTRIES_PAGE_LIMIT) throw ValidationError("Limit must be from 1 to 1000.");
  Connection conn = get_conn(db_file);
  // The total covers all live entries of the deal, unreadable ones included. A page of 100 with
  // two unreadable rows returns 98 entries, yet the next one starts at offset 100, not 98. An
  // unknown deal gives a total of 0 and no entries.
  Statement count = conn.prepare("SELECT COUNT(*) FROM deal_entries WHERE deleted=0 AND deal=?");
  count.bind(1, deal.get_ref<const std::string&>());
  count.step();
  // Ordering by id within a date gives entries of the same day a fixed order, so neighbouring
  // pages neither repeat nor drop one.
  Statement rows = conn.prepare("SELECT uuid," + field_list(DEAL_ENTRIES_TABLE) +
                                " FROM deal_entries WHERE deleted=0 AND deal=? ORDER BY date, id LIMIT ? OFFSET ?");
  rows.bind(1, deal.get_ref<const std::string&>()).bind(2, limit).bind(3, offset);
  Json entries = Json::array();
  int64_t unreadable = 0;
  Json message = nullptr;
  while (rows.step()) {
    try {
      entries.push_back(
          deal_entry_object(rows.text(0), deal_entry_values(row_fields(rows, 1, DEAL_ENTRIES_TABLE))));
    } catch (const ValidationError& e) {
      if (unreadable++ == 0) message = "A deal entry was skipped: " + std::string(e.what());
    }
  }
  // The count is read only now, so that statement must stay on its row until here, neither stepped
  // again nor reset.
  return Json{{"total", count.int64(0)},
              {"entries", std::move(entries)},
              {"unreadable", unreadable},
              {"unreadable_message", message}};
}

Json add_deal(const std::string& db_file, const Json& fields) {
  // Checking comes before connecting, so refused fields never reach the database. The object
  // returned to the caller includes the defaults filled in.
  Json object = deal_object("", deal_values(fields));
  Connection conn = get_conn(db_file);
  object["uuid"] = insert_row(conn, DEALS_TABLE, object);
  conn.commit();
  return object;
}

void update_deal(const std::string& db_file, const Json& uuid, const Json& fields) {
  Json object = deal_object("", deal_values(fields));
  Connection conn = get_conn(db_file);
  // The lookup runs before the update, so an unknown or deleted uuid throws before any write
  // transaction opens.
  update_row(conn, DEALS_TABLE, live_id(conn, DEALS_TABLE, uuid, "deal"), object);
  conn.commit();
}

void delete_deal(const std::string& db_file, const Json& uuid) {
  Connection conn = get_conn(db_file);
  // This first write opens the transaction that also takes in the entries below, so the deal and
  // its entries are deleted together or not at all.
  delete_row(conn, DEALS_TABLE, live_id(conn, DEALS_TABLE, uuid, "deal"));
  Statement entries = conn.prepare("SELECT id FROM deal_entries WHERE deleted=0 AND deal=?");
  entries.bind(1, uuid.get_ref<const std::string&>());
  // The ids are gathered and the query reset before any entry is marked, because marking changes
  // the deleted column the query selects on.
  std::vector<int64_t> ids;
  while (entries.step()) ids.push_back(entries.int64(0));
  entries.reset();
  for (int64_t id : ids) delete_row(conn, DEAL_ENTRIES_TABLE, id);
  conn.commit();
}

Json add_deal_entry(const std::string& db_file, const Json& fields) {
  DealEntryValues values = deal_entry_values(fields);
  Connection conn = get_conn(db_file);
  // Called only for its exception when the deal is not live; the id is not needed.
  live_id(conn, DEALS_TABLE, Json(values.deal), "deal");
  check_entry_wallet(conn, values);
  Json object = deal_entry_object("", values);
  object["uuid"] = insert_row(conn, DEAL_ENTRIES_TABLE, object);
  conn.commit();
  return object;
}

void update_deal_entry(const std::string& db_file, const Json& uuid, const Json& fields) {
  DealEntryValues values = deal_entry_values(fields);
  Connection conn = get_conn(db_file);
  int64_t id = live_id(conn, DEAL_ENTRIES_TABLE, uuid, "deal entry");
  Statement stored = conn.prepare("SELECT deal, wallet FROM deal_entries WHERE id=?");
  stored.bind(1, id);
  stored.step();
  // Both values are copied out so that the query can be reset before the write.
  std::string stored_deal = stored.text(0);
  std::optional<std::string> stored_wallet = stored.opt_text(1);
  stored.reset();
  // An unchanged deal is not looked up, so an entry whose deal is not in this log, or was deleted,
  // can still be corrected. Moving it to another deal requires that one to be live.
  if (values.deal != stored_deal) live_id(conn, DEALS_TABLE, Json(values.deal), "deal");
  check_entry_wallet(conn, values, stored_wallet);
  update_row(conn, DEAL_ENTRIES_TABLE, id, deal_entry_object("", values));
  conn.commit();
}

void delete_deal_entry(const std::string& db_file, const Json& uuid) {
  Connection conn = get_conn(db_file);
  delete_row(conn, DEAL_ENTRIES_TABLE, live_id(conn, DEAL_ENTRIES_TABLE, uuid, "deal entry"));
  conn.commit();
}

// Uses the caller's connection, so it also sees that connection's uncommitted changes. Archived
// deals count as well.
bool log_has_deals(Connection& conn) { return conn.prepare("SELECT 1 FROM deals WHERE deleted=0 LIMIT 1").step(); }

}  // namespace varnio
