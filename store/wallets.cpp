/*
 * Checks, lists and changes the wallets. Fields from a caller and rows read back both go through
 * wallet_values, so one set of rules decides what counts as a wallet. The functions that change an
 * existing wallet check their arguments, open a connection, find the row with live_wallet_id,
 * write it with a stamp from edit_stamp_of and commit. Deleting only sets a flag, which is why the
 * lookups here filter on deleted=0.
 */
#include "store/wallets.hpp"

#include "base/clock.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"
#include "store/edit_stamp.hpp"
#include "store/field_rules.hpp"
#include "store/ledger_tables.hpp"
#include "store/session_wallet.hpp"
#include "store/settings.hpp"
#include "store/session_details.hpp"

namespace varnio {

namespace {

// Accepts the JSON form and the stored 0 or 1; a missing value means not archived. The number 2,
// the number 1.0 and the text "1" are all refused.
bool read_archived(const Json& value) {
  if (value.is_null()) return false;
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_integer() && (value.get<int64_t>() == 0 || value.get<int64_t>() == 1)) return value.get<int64_t>() == 1;
  throw ValidationError("Archived must be true or false.");
}

// Fails when another live wallet than `self` (0: none) has `name`. Only a
// name being given is checked: two devices may each have made a wallet of
// one name offline, and both are kept after sync, so a wallet that keeps its
// name, or comes back from the archive, is never refused for it.
void check_name_free(Connection& conn, const std::string& name, int64_t self) {
  // Excluding the wallet's own id lets it change only the case of its name: wallet 7 going from
  // "Cash" to "CASH" does not collide with itself.
  Statement same = conn.prepare(
      "SELECT 1 FROM wallets WHERE deleted=0 AND archived=0 AND lower(name)=lower(?) AND id<>? LIMIT 1");
  same.bind(1, name).bind(2, self);
  if (same.step()) throw ValidationError("A wallet named \"" + name + "\" already exists.");
}

// A missing row gives an empty name, which no checked name equals, so update_wallet would then run
// the name check.
std::string stored_name(Connection& conn, int64_t id) {
  Statement name = conn.prepare("SELECT name FROM wallets WHERE id=?");
  name.bind(1, id);
  return name.step() ? name.text(0) : std::string();
}

// `first` is the column where the wallet's fields begin; wallets_in passes 1 because the uuid is
// in column 0. A stored row that breaks the rules throws ValidationError here.
WalletValues stored_wallet(const Statement& row, int first) {
  return wallet_values(row_fields(row, first, WALLETS_TABLE));
}

// The open wallets that share a name (ignoring ASCII case) with another,
// as lists of uuids: the list keeps equal names next to each other.
Json twin_groups(const Json& listed) {
  Json groups = Json::array();
  Json group = Json::array();
  std::string group_name;
  // Keeps a group only when it has two or more wallets, then starts an empty one. Names "Cash",
  // "cash", "Site" give a single group with the first two uuids.
  auto close_group = [&] {
    if (group.size() > 1) groups.push_back(group);
    group = Json::array();
  };
  for (const Json& wallet : listed) {
    if (wallet["archived"] == true) continue;
    std::string name = ascii_lower(wallet["name"].get<std::string>());
    // The empty test lets the first wallet start a group whatever group_name holds.
    if (group.empty() || name != group_name) {
      close_group();
      group_name = name;
    }
    group.push_back(wallet["uuid"]);
  }
  // The loop closes a group only when the name changes, so the last one is closed here.
  close_group();
  return groups;
}

}  // namespace

// Checks run in the order name, kind, currency, archived, and the first failure is the one
// reported.
WalletValues wallet_values(const Json& fields) {
  if (!fields.is_object()) throw ValidationError("Expected a wallet object.");
  WalletValues values;
  const Json& name = member_or_null(fields, "name");
  values.name = name.is_null() ? "" : read_field_text(WALLET_FIELDS[WALLET_NAME], name, Trim::Yes);
  // A missing name and one that is blank after trimming both end here.
  if (values.name.empty()) refuse_field(WALLET_FIELDS[WALLET_NAME], error_code::REQUIRED, "required.");
  const Json& kind = member_or_null(fields, "kind");
  // The match is exact, so "Cash" is refused as a kind.
  if (!kind.is_string() || (kind != "cash" && kind != "online" && kind != "other"))
    throw ValidationError("Wallet kind must be cash, online or other.");
  values.kind = kind.get<std::string>();
  const Json& currency = member_or_null(fields, "currency");
  if (!currency.is_null()) {
    std::string label = read_field_text(WALLET_FIELDS[WALLET_CURRENCY], currency, Trim::Yes);
    // A blank label is treated as no currency, so there is one form for "none" and wallet_object
    // gives null for it.
    if (!label.empty()) values.currency = label;
  }
  values.archived = read_archived(member_or_null(fields, "archived"));
  return values;
}

Json wallet_object(const std::string& uuid, const WalletValues& values) {
  return Json{{"uuid", uuid},
              {"name", values.name},
              {"kind", values.kind},
              {"currency", values.currency ? Json(*values.currency) : Json(nullptr)},
              {"archived", values.archived}};
}

// Checks only the form; whether the wallet exists is left to live_wallet_id or check_wallet_open.
// `what` begins the error text, as in "The wallet to merge must name a wallet."
std::string read_wallet_uuid(const Json& uuid, const char* what) {
  if (!uuid.is_string() || uuid.get_ref<const std::string&>().empty())
    throw ValidationError(std::string(what) + " must name a wallet.");
  return uuid.get<std::string>();
}

int64_t live_wallet_id(Connection& conn, const std::string& uuid) {
  Statement find = conn.prepare("SELECT id FROM wallets WHERE uuid=? AND deleted=0 LIMIT 1");
  find.bind(1, uuid);
  if (!find.step()) throw ValidationError("No such wallet.");
  return find.int64(0);
}

// Stricter than live_wallet_id, which also accepts an archived wallet so that it can be edited,
// restored, deleted or merged away.
void check_wallet_open(Connection& conn, const std::string& uuid) {
  Statement find = conn.prepare("SELECT archived FROM wallets WHERE uuid=? AND deleted=0 LIMIT 1");
  find.bind(1, uuid);
  if (!find.step()) throw ValidationError("No such wallet.");
  if (find.int64(0) != 0) throw ValidationError("The wallet is archived; restore it first.");
}

Json get_wallets(const std::string& db_file) {
  Connection conn = get_conn(db_file);
  Json wallets = wallets_in(conn);
  std::optional<std::string> last = last_session_wallet(conn);
  wallets["last_session_wallet"] = last ? Json(*last) : Json(nullptr);
  // As the balances take it: the setting while it names a listed wallet.
  std::optional<std::string> fallback = read_setting(conn, setting_key::DEFAULT_WALLET);
  bool listed = false;
  // An archived wallet is listed too, so it can still be the default. A setting that names a
  // deleted or unreadable wallet yields null.
  for (const Json& wallet : wallets["wallets"]) listed = listed || (fallback && wallet["uuid"] == *fallback);
  wallets["default_wallet"] = listed ? Json(*fallback) : Json(nullptr);
  wallets["twins"] = twin_groups(wallets["wallets"]);
  return wallets;
}

Json wallets_in(Connection& conn) {
  // The uuid comes first so that the fields start at column 1. Sorting by lower(name) within the
  // open wallets is what twin_groups relies on to find equal names side by side.
  Statement rows = conn.prepare("SELECT uuid," + field_list(WALLETS_TABLE) +
                                " FROM wallets WHERE deleted=0 ORDER BY archived, lower(name), uuid");
  Json wallets = Json::array();
  int64_t unreadable = 0;
  Json message = nullptr;
  while (rows.step()) {
    try {
      wallets.push_back(wallet_object(rows.text(0), stored_wallet(rows, 1)));
    } catch (const ValidationError& e) {
      // One bad row does not hide the others. With three bad rows the count is 3 and the message
      // is the first one's; errors other than ValidationError still end the listing.
      if (unreadable++ == 0) message = "A wallet was skipped: " + std::string(e.what());
    }
  }
  return Json{{"wallets", std::move(wallets)}, {"unreadable", unreadable}, {"unreadable_message", message}};
}

std::string insert_wallet(Connection& conn, const WalletValues& values) {
  // A wallet created as archived skips the name check, since archived names do not block others
  // either.
  if (!values.archived) check_name_free(conn, values.name, 0);
  std::string uuid = new_uuid();
  // The values in the order of WALLET_FIELDS.
  conn.prepare("INSERT INTO wallets(" + field_list(WALLETS_TABLE) + ",uuid,updated_at,deleted) VALUES(?,?,?,?,?,?,0)")
      .bind(1, values.name)
      .bind(2, values.kind)
      .bind(3, values.currency)
      .bind(4, values.archived ? 1 : 0)
      .bind(5, uuid)
      .bind(6, now_iso())
      .run();
  return uuid;
}

// The answer is built from the checked values, so the caller sees the trimmed name as it was
// stored.
Json add_wallet(const std::string& db_file, const Json& fields) {
  WalletValues values = wallet_values(fields);
  Connection conn = get_conn(db_file);
  std::string uuid = insert_wallet(conn, values);
  conn.commit();
  return wallet_object(uuid, values);
}

// Replaces all four fields instead of merging them: leaving out currency clears it, and leaving
// out archived reopens an archived wallet.
void update_wallet(const std::string& db_file, const Json& uuid_arg, const Json& fields) {
  WalletValues values = wallet_values(fields);
  std::string uuid = read_wallet_uuid(uuid_arg);
  Connection conn = get_conn(db_file);
  int64_t id = live_wallet_id(conn, uuid);
  // The comparison is exact, so a change of case counts as a rename and is checked. A wallet that
  // stays or becomes archived is not checked.
  if (!values.archived && values.name != stored_name(conn, id)) check_name_free(conn, values.name, id);
  conn.prepare("UPDATE wallets SET " + field_list(WALLETS_TABLE, "=?") + ",updated_at=? WHERE id=?")
      .bind(1, values.name)
      .bind(2, values.kind)
      .bind(3, values.currency)
      .bind(4, values.archived ? 1 : 0)
      .bind(5, edit_stamp_of(conn, "wallets", id))
      .bind(6, id)
      .run();
  conn.commit();
}

void set_wallet_archived(const std::string& db_file, const Json& uuid_arg, const Json& archived_arg) {
  std::string uuid = read_wallet_uuid(uuid_arg);
  // Here a missing value means archive, the opposite of read_archived's own default, so null is
  // handled before that call.
  bool archived = archived_arg.is_null() ? true : read_archived(archived_arg);
  Connection conn = get_conn(db_file);
  int64_t id = live_wallet_id(conn, uuid);
  // Touches only the flag and the stamp. Reopening a wallet may leave two open ones with the same
  // name, which get_wallets then reports as twins.
  conn.prepare("UPDATE wallets SET archived=?, updated_at=? WHERE id=?")
      .bind(1, archived ? 1 : 0)
      .bind(2, edit_stamp_of(conn, "wallets", id))
      .bind(3, id)
      .run();
  conn.commit();
}

void delete_wallet(const std::string& db_file, const Json& uuid_arg) {
  std::string uuid = read_wallet_uuid(uuid_arg);
  Connection conn = get_conn(db_file);
  int64_t id = live_wallet_id(conn, uuid);
  // ?1 appears twice but is bound once, so a transfer's destination blocks the deletion just as
  // its source does.
  Statement used =
      conn.prepare("SELECT 1 FROM ledger_entries WHERE deleted=0 AND (wallet=?1 OR to_wallet=?1) LIMIT 1");
  used.bind(1, uuid);
  if (used.step()) throw ValidationError("This wallet is in use; archive it instead.");
  // Ends the read before the update and commit further down; a statement left on a row would keep
  // its read open.
  used.reset();
  Statement played = conn.prepare("SELECT 1 FROM sessions WHERE deleted=0 AND wallet=? LIMIT 1");
  played.bind(1, uuid);
  if (played.step()) throw ValidationError("This wallet is in use; archive it instead.");
  played.reset();
  // The row stays as a tombstone with its uuid and a new stamp. Settings that name the wallet are
  // not touched; get_wallets answers null for a default that is no longer listed.
  conn.prepare("UPDATE wallets SET deleted=1, updated_at=? WHERE id=?")
      .bind(1, edit_stamp_of(conn, "wallets", id))
      .bind(2, id)
      .run();
  conn.commit();
}

}  // namespace varnio
