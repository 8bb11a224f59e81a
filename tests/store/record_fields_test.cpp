// The table of record fields and the lists made from it: each list keeps the
// order files, the server and older versions rely on, and every field goes
// in and out of the log under its own name.
#include <gtest/gtest.h>

#include "store/logged_at.hpp"

#include <fstream>
#include <sstream>
#include <string>

#include "store/db.hpp"
#include "store/field_rules.hpp"
#include "store/record_fields.hpp"
#include "store/schema.hpp"
#include "tests/support/local_device.hpp"
#include "tests/support/record_layout.hpp"
#include "transfer/csv_export.hpp"
#include "transfer/import_header.hpp"

using namespace varnio;
using varnio::testing::LocalDevice;
using varnio::testing::TempDir;
using varnio::testing::comma_joined;
using varnio::testing::distinct_record;
using varnio::testing::EXPORT_ORDER;
using varnio::testing::export_header;
using varnio::testing::pinned_session_columns;
using varnio::testing::session_table_sql;
using varnio::testing::pinned_sync_columns;

TEST(RecordFields, ListsComeOutInTheirFixedOrders) {
  std::string sync;
  for (const char* column : SYNC_COLUMNS) sync += (sync.empty() ? "" : ",") + std::string(column);
  EXPECT_EQ(sync, comma_joined(pinned_sync_columns()));
  EXPECT_EQ(std::string(EXPORT_COLUMNS), export_header());
  EXPECT_EQ(static_cast<size_t>(EXPORT_COLUMN_COUNT), std::size(EXPORT_ORDER));
  EXPECT_EQ(std::string(SESSION_COLUMNS), comma_joined(pinned_session_columns()));
}

// The table text that files of today's version hold; a changed definition or
// order would give new files a different table.
TEST(RecordFields, ANewFileGetsTheTableOfEarlierVersions) {
  TempDir dir;
  std::string db = (dir / "new.db").string();
  init_db(db);
  Connection conn(db);
  Statement sql = conn.prepare("SELECT sql FROM sqlite_master WHERE type='table' AND name='sessions'");
  ASSERT_TRUE(sql.step());
  EXPECT_EQ(sql.text(0), session_table_sql());
}

TEST(RecordFields, EveryFieldIsWrittenAndReadUnderItsOwnName) {
  // Values that no other field holds, so that a value bound to the wrong
  // column shows (tests/support/record_layout.hpp).
  Json first = distinct_record(true), second = distinct_record(false);
  ASSERT_EQ(first.size(), RECORD_FIELDS.size());
  LocalDevice device;
  // The wallets must exist before a session can name them.
  first["wallet"] = device.call("add_wallet", Json::array({Json{{"name", "Club cage"}, {"kind", "cash"}}}))["uuid"];
  second["wallet"] = device.call("add_wallet", Json::array({Json{{"name", "Site"}, {"kind", "online"}}}))["uuid"];
  // The fields set once are the log's own: the write stamps them whatever
  // the object says, and the edit keeps them.
  Json logged_when_added;
  auto expect_stored = [&](const Json& fields, const char* step) {
    Json record = device.call("get_session", Json::array({1}));
    for (const RecordField& field : RECORD_FIELDS) {
      if (!field.set_once) EXPECT_EQ(record[field.name], fields[field.name]) << step << ": " << field.name;
      else EXPECT_NE(record[field.name], fields[field.name]) << step << ": " << field.name;
    }
    if (logged_when_added.is_null()) logged_when_added = {record["logged_at"], record["logged_how"]};
    EXPECT_EQ(Json({record["logged_at"], record["logged_how"]}), logged_when_added) << step;
  };
  ASSERT_EQ(device.call("add_session", Json::array({first})), ok_result());
  expect_stored(first, "added");
  EXPECT_EQ(logged_when_added[1], "entered");
  EXPECT_TRUE(is_logged_at_form(logged_when_added[0].get<std::string>())) << logged_when_added[0];
  ASSERT_EQ(device.call("update_session", Json::array({1, second})), ok_result());
  expect_stored(second, "updated");
}

TEST(RecordFields, TheOwnCsvImportReadsEveryFieldByItsName) {
  // A file's word on when a record was logged is not taken: the fields set once have no header names.
  for (size_t field = 0; field < RECORD_FIELDS.size(); ++field)
    EXPECT_EQ(field_for_header(name_key(RECORD_FIELDS[field].name)),
              RECORD_FIELDS[field].set_once ? std::nullopt : std::optional<size_t>(field))
        << RECORD_FIELDS[field].name;
  const struct {
    const char* header;
    std::optional<size_t> field;
  } cases[] = {
      {"Buy In", FIELD_BUY_IN},       {"Field", FIELD_FIELD_SIZE}, {"Field Size", FIELD_FIELD_SIZE},
      {"Start Time", FIELD_START_TIME}, {"profit", std::nullopt}, {"id", std::nullopt},
      {"uuid", std::nullopt},         {"Small Blind", FIELD_SMALL_BLIND}, {"Finish", FIELD_FINISH_POSITION},
      {"Add-ons", FIELD_ADDONS},      {"Tags", FIELD_TAGS},       {"Wallet", FIELD_WALLET},
  };
  for (const auto& c : cases) EXPECT_EQ(field_for_header(name_key(c.header)), c.field) << c.header;
}

namespace {

// The docs' list of the fields as the table makes it, one line a field, and
// the tie order of the newer-wins guard.
std::string generated_field_docs() {
  std::string text = "| field | label | form | limit | least | amount | mapped-import guesses |\n"
                     "|---|---|---|---|---|---|---|\n";
  for (const RecordField& field : RECORD_FIELDS) {
    const JsonForm form = json_form(field);
    std::string guesses;
    for (const char* guess : field.import_guesses)
      if (guess) guesses += (guesses.empty() ? "" : ", ") + std::string(guess);
    text += std::string("| `") + field.name + "`" + (field.required ? " (required)" : "") + " | " + field.label +
            " | " + (form == JsonForm::Text ? "text" : form == JsonForm::Number ? "number" : "whole number") + " | " +
            (field.max_characters ? count_text(field.max_characters) + " characters" : "") + " | " +
            (field.least ? std::to_string(static_cast<int64_t>(*field.least)) : "") + " | " +
            (field.amount ? "yes" : "") + " | " + guesses + " |\n";
  }
  std::string ties;
  for (const RecordField& field : RECORD_FIELDS)
    if (field.synced) ties += (ties.empty() ? "" : ", ") + std::string(field.name);
  return text + "\nTie order: " + ties + ".\n";
}

}  // namespace

// docs/record-fields.md lists the fields between two markers; the list is
// made from the table, so the docs cannot tell another story.
TEST(RecordFields, TheDocsListTheFieldsAsTheTableHasThem) {
  std::ifstream file(std::string(VARNIO_SOURCE_DIR) + "/docs/record-fields.md");
  std::stringstream docs;
  docs << file.rdbuf();
  const std::string text = docs.str();
  const std::string begin = "<!-- made from RECORD_FIELDS: -->\n", end = "<!-- end -->";
  const size_t from = text.find(begin), to = text.find(end);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(text.substr(from + begin.size(), to - from - begin.size()), generated_field_docs())
      << "paste this between the markers of docs/record-fields.md:\n"
      << generated_field_docs();
}
