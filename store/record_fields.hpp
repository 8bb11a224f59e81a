#pragma once
// The fields of a session record, in one table. Every list of them is made
// from it: the columns of `sessions` and its upgrade (store/schema), the
// statements that read and write records, the columns that travel to and
// from the server and the pulled rows' form check (sync/pulled_forms, sync/pulled_session_row), the
// header of the CSV export, the header names the own-CSV import reads, the
// mapped import's fields and guesses (transfer/import_plan), the amounts the
// page may type as "$1,200" (api/entered_amounts), the field list the page
// builds its form from (get_record_fields) and the tie order of the server's
// newer-wins guard. Each field is read by one rule (store/field_rules.hpp)
// that takes its label, form and limits from here; the rules between two
// fields (a small blind at most the big blind) stay with the record's reader
// (store/records.cpp, store/play_details.cpp).
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace varnio {

// The SQL type of a field's column.
enum class StoredAs { Text, Real, Integer };

// Where a field's column stands in the table, by when it joined it. The first
// version's columns were never appended; the ones of the next versions are in
// the table a new file gets and are appended to older files; the sync columns
// (uuid, updated_at, deleted, synced_at, see schema.hpp) come next, and the
// fields that came after them follow. A new field joins AfterSync, last.
enum class Joined { FirstVersion, BeforeSync, AfterSync };

// The longest texts, in characters (code points), as the server's checks
// have them.
constexpr size_t MAX_TYPE_CHARACTERS = 40;
constexpr size_t MAX_LOCATION_CHARACTERS = 100;
constexpr size_t MAX_GAME_CHARACTERS = 40;
constexpr size_t MAX_NOTES_CHARACTERS = 10000;
constexpr size_t MAX_SESSION_WALLET_CHARACTERS = 64;  // a wallet's uuid takes 36
constexpr size_t LOGGED_AT_CHARACTERS = 24;            // "2027-01-05T21:40:00.000Z"
constexpr size_t MAX_LOGGED_HOW_CHARACTERS = 8;        // "imported"
constexpr size_t MAX_PIECES_CHARACTERS = 4000;         // a session's pieces in all (store/session_pieces.hpp)

// The export_position of a field the CSV export leaves out.
inline constexpr size_t NOT_EXPORTED = static_cast<size_t>(-1);

// The header guesses of the mapped CSV import; nullptr ends the list.
using ImportGuesses = std::array<const char*, 8>;

// One field of a synced table, as every list of fields is made from it. The
// first seven members are what the schema, the statements and the export
// need; the ones after them say how a value is read.
struct RecordField {
  const char* name;         // column, member of a record object, cell of the export header
  StoredAs stored_as;       // also its JSON form: text, a number, a whole number
  bool required;            // NOT NULL here and on the server; a record without it is refused
  Joined joined;
  size_t export_position;   // its column in the CSV export, from 0, or NOT_EXPORTED
  // The header names (as name_key() leaves them) that the import of own CSV
  // files reads into this field; nullptr ends the list.
  std::array<const char*, 2> header_keys;
  bool synced;              // travels to and from the server
  const char* label = "";   // the player's word for it: the page's and the messages' ("Buy-in")
  size_t max_characters = 0;                   // a text's longest, in characters; 0: no limit of its own
  std::optional<double> least = std::nullopt;  // a number's smallest value, when it has one
  bool amount = false;      // money: typed as "$1,200" or "12,50 €" and read by the amount reader
  // The header names (as name_key() leaves them) the mapped import guesses
  // the field from; none: the mapped import does not offer the field.
  ImportGuesses import_guesses = {};
  // Written by the log itself when the record is first written, never by an
  // edit: the player's writes do not read it, an update keeps what the
  // record holds (store/logged_at.hpp).
  bool set_once = false;
};

// The JSON form a field's value has in a record object.
enum class JsonForm { Text, Number, Whole };
constexpr JsonForm json_form(const RecordField& field) {
  return field.stored_as == StoredAs::Text ? JsonForm::Text
         : field.stored_as == StoredAs::Real ? JsonForm::Number
                                             : JsonForm::Whole;
}
constexpr bool offered_by_mapped_import(const RecordField& field) { return field.import_guesses[0] != nullptr; }

// In table order, which is also the order of the server's columns and the
// order in which the newer-wins guard breaks a tie of two stamps.
inline constexpr std::array<RecordField, 24> RECORD_FIELDS = {{
    {.name = "type", .stored_as = StoredAs::Text, .required = true, .joined = Joined::FirstVersion,
     .export_position = 1, .header_keys = {"type", nullptr}, .synced = true, .label = "Type",
     .max_characters = MAX_TYPE_CHARACTERS,
     .import_guesses = {"type", "gametype", "sessiontype", "format", "kind"}},
    {.name = "buy_in", .stored_as = StoredAs::Real, .required = true, .joined = Joined::FirstVersion,
     .export_position = 2, .header_keys = {"buyin", nullptr}, .synced = true, .label = "Buy-in", .amount = true,
     .import_guesses = {"buyin", "buyins", "totalbuyin", "cost", "investment", "amountin"}},
    {.name = "cash_out", .stored_as = StoredAs::Real, .required = true, .joined = Joined::FirstVersion,
     .export_position = 3, .header_keys = {"cashout", nullptr}, .synced = true, .label = "Cash-out", .amount = true,
     .import_guesses = {"cashout", "cashedout", "amountout", "prize", "cashedfor"}},
    {.name = "location", .stored_as = StoredAs::Text, .required = false, .joined = Joined::FirstVersion,
     .export_position = 4, .header_keys = {"location", nullptr}, .synced = true, .label = "Location",
     .max_characters = MAX_LOCATION_CHARACTERS,
     .import_guesses = {"location", "venue", "casino", "site", "room", "cardroom", "where"}},
    {.name = "date", .stored_as = StoredAs::Text, .required = true, .joined = Joined::FirstVersion,
     .export_position = 0, .header_keys = {"date", nullptr}, .synced = true, .label = "Date",
     .import_guesses = {"date", "day", "sessiondate", "startdate", "dateplayed", "played"}},
    {.name = "hours", .stored_as = StoredAs::Real, .required = false, .joined = Joined::BeforeSync,
     .export_position = 5, .header_keys = {"hours", nullptr}, .synced = true, .label = "Hours", .least = 0.0,
     .import_guesses = {"hours", "hrs", "hoursplayed", "playedhours"}},
    {.name = "big_blind", .stored_as = StoredAs::Real, .required = false, .joined = Joined::BeforeSync,
     .export_position = 6, .header_keys = {"bigblind", nullptr}, .synced = true, .label = "Big blind", .amount = true,
     .import_guesses = {"bigblind", "bb"}},
    {.name = "field_size", .stored_as = StoredAs::Integer, .required = false, .joined = Joined::BeforeSync,
     .export_position = 7, .header_keys = {"fieldsize", "field"}, .synced = true, .label = "Field size",
     .import_guesses = {"fieldsize", "field", "entrants", "players", "entries", "runners"}},
    // Without a type column, a "Game" column also gives the type (see suggest_plan).
    {.name = "game", .stored_as = StoredAs::Text, .required = false, .joined = Joined::AfterSync,
     .export_position = 8, .header_keys = {"game", nullptr}, .synced = true, .label = "Game",
     .max_characters = MAX_GAME_CHARACTERS,
     .import_guesses = {"game", "variant", "gamevariant", "gamename", "pokergame"}},
    // The mapped import reads it from the column it offers as "start" (it gives the hours too).
    {.name = "start_time", .stored_as = StoredAs::Text, .required = false, .joined = Joined::AfterSync,
     .export_position = 9, .header_keys = {"starttime", nullptr}, .synced = true, .label = "Start time"},
    {.name = "expenses", .stored_as = StoredAs::Real, .required = false, .joined = Joined::AfterSync,
     .export_position = 10, .header_keys = {"expenses", nullptr}, .synced = true, .label = "Expenses", .least = 0.0,
     .amount = true, .import_guesses = {"expenses", "expense", "costs", "tips", "extras"}},
    {.name = "notes", .stored_as = StoredAs::Text, .required = false, .joined = Joined::AfterSync,
     .export_position = 11, .header_keys = {"notes", nullptr}, .synced = true, .label = "Notes",
     .max_characters = MAX_NOTES_CHARACTERS,
     .import_guesses = {"notes", "note", "comment", "comments", "remarks", "memo"}},
    {.name = "small_blind", .stored_as = StoredAs::Real, .required = false, .joined = Joined::AfterSync,
     .export_position = 12, .header_keys = {"smallblind", nullptr}, .synced = true, .label = "Small blind",
     .least = 0.0, .amount = true, .import_guesses = {"smallblind", "sb"}},
    {.name = "straddle", .stored_as = StoredAs::Real, .required = false, .joined = Joined::AfterSync,
     .export_position = 13, .header_keys = {"straddle", nullptr}, .synced = true, .label = "Straddle", .least = 0.0,
     .amount = true, .import_guesses = {"straddle"}},
    // "Place" and "Finish" are a tournament's finishing place, not a location
    // or an end time: a log of sessions names those otherwise.
    {.name = "finish_position", .stored_as = StoredAs::Integer, .required = false, .joined = Joined::AfterSync,
     .export_position = 14, .header_keys = {"finishposition", "finish"}, .synced = true, .label = "Finish position",
     .least = 1.0,
     .import_guesses = {"finishposition", "finish", "place", "placed", "position", "finished", "rank"}},
    // "Entries" is taken for the field size above, as tournament results list it.
    {.name = "entries", .stored_as = StoredAs::Integer, .required = false, .joined = Joined::AfterSync,
     .export_position = 15, .header_keys = {"entries", nullptr}, .synced = true, .label = "Entries", .least = 1.0,
     .import_guesses = {"bullets"}},
    {.name = "addons", .stored_as = StoredAs::Integer, .required = false, .joined = Joined::AfterSync,
     .export_position = 16, .header_keys = {"addons", nullptr}, .synced = true, .label = "Add-ons", .least = 0.0,
     .import_guesses = {"addons", "addon"}},
    {.name = "bounties", .stored_as = StoredAs::Real, .required = false, .joined = Joined::AfterSync,
     .export_position = 17, .header_keys = {"bounties", nullptr}, .synced = true, .label = "Bounties", .least = 0.0,
     .amount = true, .import_guesses = {"bounties", "bounty", "bountywinnings"}},
    // One text of tags; each tag has its own limits (store/play_details.hpp).
    {.name = "tags", .stored_as = StoredAs::Text, .required = false, .joined = Joined::AfterSync,
     .export_position = 18, .header_keys = {"tags", nullptr}, .synced = true, .label = "Tags",
     .import_guesses = {"tags", "tag", "labels"}},
    // A wallet's uuid; files name wallets by name (transfer/import_wallets.hpp).
    {.name = "wallet", .stored_as = StoredAs::Text, .required = false, .joined = Joined::AfterSync,
     .export_position = 19, .header_keys = {"wallet", nullptr}, .synced = true, .label = "Wallet",
     .max_characters = MAX_SESSION_WALLET_CHARACTERS},
    // A code of the currency table (base/currencies.hpp); none: the player's currency.
    {.name = "currency", .stored_as = StoredAs::Text, .required = false, .joined = Joined::AfterSync,
     .export_position = 20, .header_keys = {"currency", nullptr}, .synced = true, .label = "Currency",
     .max_characters = 3, .import_guesses = {"currency", "curr", "ccy", "currencycode"}},
    // When and how the record was first written (store/logged_at.hpp): the
    // log's own account of the record, like its uuid and stamp, so neither is
    // in the CSV export (a file anyone may edit proves nothing of when a
    // session was logged, and a record imported from it is logged as
    // imported, at the import); the copied-database import keeps both.
    {.name = "logged_at", .stored_as = StoredAs::Text, .required = false, .joined = Joined::AfterSync,
     .export_position = NOT_EXPORTED, .header_keys = {nullptr, nullptr}, .synced = true, .label = "Logged at",
     .max_characters = LOGGED_AT_CHARACTERS, .set_once = true},
    {.name = "logged_how", .stored_as = StoredAs::Text, .required = false, .joined = Joined::AfterSync,
     .export_position = NOT_EXPORTED, .header_keys = {nullptr, nullptr}, .synced = true, .label = "Logged how",
     .max_characters = MAX_LOGGED_HOW_CHARACTERS, .set_once = true},
    // The pieces of the session sold or swapped on deals, in one canonical
    // text (store/session_pieces.hpp); none: the whole action is the player's.
    {.name = "pieces", .stored_as = StoredAs::Text, .required = false, .joined = Joined::AfterSync,
     .export_position = 21, .header_keys = {"pieces", nullptr}, .synced = true, .label = "Pieces",
     .max_characters = MAX_PIECES_CHARACTERS},
}};

// Positions in RECORD_FIELDS, for code that handles one field by name.
enum RecordFieldIndex : size_t {
  FIELD_TYPE,
  FIELD_BUY_IN,
  FIELD_CASH_OUT,
  FIELD_LOCATION,
  FIELD_DATE,
  FIELD_HOURS,
  FIELD_BIG_BLIND,
  FIELD_FIELD_SIZE,
  FIELD_GAME,
  FIELD_START_TIME,
  FIELD_EXPENSES,
  FIELD_NOTES,
  FIELD_SMALL_BLIND,
  FIELD_STRADDLE,
  FIELD_FINISH_POSITION,
  FIELD_ENTRIES,
  FIELD_ADDONS,
  FIELD_BOUNTIES,
  FIELD_TAGS,
  FIELD_WALLET,
  FIELD_CURRENCY,
  FIELD_LOGGED_AT,
  FIELD_LOGGED_HOW,
  FIELD_PIECES,
  RECORD_FIELD_COUNT,
};

constexpr const char* sql_type(StoredAs stored_as) {
  return stored_as == StoredAs::Text ? "TEXT" : stored_as == StoredAs::Real ? "REAL" : "INTEGER";
}

namespace record_fields_check {
constexpr bool named(size_t field, std::string_view name) { return RECORD_FIELDS[field].name == name; }
static_assert(RECORD_FIELD_COUNT == RECORD_FIELDS.size());
static_assert(named(FIELD_TYPE, "type") && named(FIELD_BUY_IN, "buy_in") && named(FIELD_CASH_OUT, "cash_out") &&
              named(FIELD_LOCATION, "location") && named(FIELD_DATE, "date") && named(FIELD_HOURS, "hours") &&
              named(FIELD_BIG_BLIND, "big_blind") && named(FIELD_FIELD_SIZE, "field_size") &&
              named(FIELD_GAME, "game") && named(FIELD_START_TIME, "start_time") &&
              named(FIELD_EXPENSES, "expenses") && named(FIELD_NOTES, "notes") &&
              named(FIELD_SMALL_BLIND, "small_blind") && named(FIELD_STRADDLE, "straddle") &&
              named(FIELD_FINISH_POSITION, "finish_position") && named(FIELD_ENTRIES, "entries") &&
              named(FIELD_ADDONS, "addons") && named(FIELD_BOUNTIES, "bounties") && named(FIELD_TAGS, "tags") &&
                  named(FIELD_WALLET, "wallet") && named(FIELD_CURRENCY, "currency") &&
                  named(FIELD_LOGGED_AT, "logged_at") && named(FIELD_LOGGED_HOW, "logged_how") &&
                  named(FIELD_PIECES, "pieces"),
              "the FIELD_ names follow the table");

// The columns keep their place in the table only while the fields go from
// the first version to the latest, in the order they joined.
constexpr bool joined_in_order() {
  for (size_t i = 1; i < RECORD_FIELDS.size(); ++i)
    if (RECORD_FIELDS[i].joined < RECORD_FIELDS[i - 1].joined) return false;
  return true;
}
static_assert(joined_in_order(), "a field joins the table after the fields before it");

// The number of fields the CSV export writes.
constexpr size_t exported_field_count() {
  size_t count = 0;
  for (const RecordField& field : RECORD_FIELDS) count += field.export_position != NOT_EXPORTED;
  return count;
}

// Every export column is taken by one field.
constexpr bool export_positions_distinct() {
  std::array<bool, RECORD_FIELDS.size()> taken{};
  for (const RecordField& field : RECORD_FIELDS) {
    if (field.export_position == NOT_EXPORTED) continue;
    if (field.export_position >= exported_field_count() || taken[field.export_position]) return false;
    taken[field.export_position] = true;
  }
  return true;
}
static_assert(export_positions_distinct(), "each exported field has its own export column");
}  // namespace record_fields_check
using record_fields_check::exported_field_count;

// The names of the fields that travel to the server, in table order.
constexpr size_t synced_field_count() {
  size_t count = 0;
  for (const RecordField& field : RECORD_FIELDS) count += field.synced ? 1 : 0;
  return count;
}
constexpr std::array<const char*, synced_field_count()> synced_field_names() {
  std::array<const char*, synced_field_count()> names{};
  size_t at = 0;
  for (const RecordField& field : RECORD_FIELDS)
    if (field.synced) names[at++] = field.name;
  return names;
}

// The exported fields (positions in RECORD_FIELDS) in export order, and their names.
constexpr std::array<size_t, exported_field_count()> export_field_order() {
  std::array<size_t, exported_field_count()> order{};
  for (size_t field = 0; field < RECORD_FIELDS.size(); ++field)
    if (RECORD_FIELDS[field].export_position != NOT_EXPORTED) order[RECORD_FIELDS[field].export_position] = field;
  return order;
}
constexpr std::array<const char*, exported_field_count()> export_field_names() {
  std::array<const char*, exported_field_count()> names{};
  for (size_t at = 0; at < names.size(); ++at) names[at] = RECORD_FIELDS[export_field_order()[at]].name;
  return names;
}

// Names joined with commas into one text that ends with a zero, made at
// compile time so that the lists can stay plain C strings:
//   constexpr auto text = joined_names<joined_size(NAMES)>(NAMES);
template <size_t N>
constexpr size_t joined_size(const std::array<const char*, N>& names) {
  size_t size = 0;
  for (const char* name : names) size += std::string_view(name).size() + 1;  // a comma or the final zero
  return size;
}
template <size_t Size, size_t N>
constexpr std::array<char, Size> joined_names(const std::array<const char*, N>& names) {
  std::array<char, Size> text{};
  size_t at = 0;
  for (const char* name : names) {
    if (at) text[at++] = ',';
    for (char c : std::string_view(name)) text[at++] = c;
  }
  text[at] = '\0';
  return text;
}

}  // namespace varnio
