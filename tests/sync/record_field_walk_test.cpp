// Every record field through every way a record goes: the page's write and
// read, the CSV export and the own-CSV import, the database import, the
// mapped import, the push and the pull, the pulled rows' form check, the tie
// rule and the page's field list. The walk is over RECORD_FIELDS, so a field
// that one of them misses fails here by its name.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/values.hpp"
#include "fake_backend.hpp"
#include "store/field_rules.hpp"
#include "store/record_fields.hpp"
#include "sync/pulled_session_row.hpp"
#include "sync/tie_rule.hpp"
#include "tests/support/files.hpp"
#include "tests/support/sync_devices.hpp"
#include "transfer/csv_export.hpp"
#include "transfer/import_plan.hpp"

using namespace varnio;
using namespace varnio::testing;

namespace {

// A value of each field that no other field holds, so that a value taken
// into the wrong field shows. A field without one here gets a value of its
// form; the wallet is the uuid of a wallet the test makes.
Json sample(const RecordField& field) {
  static const Json SAMPLES{{"type", "Tournament"},  {"buy_in", 55.5},     {"cash_out", 410.25},
                            {"location", "Club"},    {"date", "2024-06-02"}, {"hours", 6.25},
                            {"big_blind", 2.0},      {"field_size", 180},  {"game", "NLH"},
                            {"start_time", "08:05"}, {"expenses", 4.5},    {"notes", "a long\nnote"},
                            {"small_blind", 1.0},    {"straddle", 4.0},    {"finish_position", 17},
                            {"entries", 3},          {"addons", 4},        {"bounties", 60.75},
                            {"tags", "deep run, good table"}, {"currency", "JPY"},
                            {"logged_at", "2024-06-02T23:10:00.000Z"}, {"logged_how", "timer"},
                            {"pieces", "5c0ffee0-0000-4000-8000-00000000d001:35:1.1"}};
  if (SAMPLES.contains(field.name)) return SAMPLES[field.name];
  switch (json_form(field)) {
    case JsonForm::Text: return std::string("sample ") + field.name;
    case JsonForm::Number: return 7.5;
    case JsonForm::Whole: return 7;
  }
  return nullptr;
}

// A value of the wrong JSON form for the field, as a careless server could hold it.
Json wrong_form(const RecordField& field) {
  switch (json_form(field)) {
    case JsonForm::Text: return 5;
    case JsonForm::Number: return "3";
    case JsonForm::Whole: return 2.5;
  }
  return nullptr;
}

bool is_wallet(const RecordField& field) { return std::string(field.name) == RECORD_FIELDS[FIELD_WALLET].name; }

class RecordFieldWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    fb.start();
    fb.create_user("a@b.c", "pw");
  }
  std::unique_ptr<SyncDevice> device(bool signed_in = true) {
    auto d = std::make_unique<SyncDevice>(quick_config(fb));
    if (signed_in) d->sign_in("a@b.c");
    return d;
  }
  // Adds the record of every sample through the page's operation, in a
  // wallet named "Cage"; answers its fields as written, with the fields set
  // once as the write set them (it takes none of the samples for them).
  Json add_samples(SyncDevice& d) {
    Json fields = Json::object();
    for (const RecordField& field : RECORD_FIELDS) fields[field.name] = sample(field);
    Json wallet = d.call("add_wallet", Json::array({Json{{"name", "Cage"}, {"kind", "cash"}}}));
    EXPECT_TRUE(wallet["ok"].get<bool>()) << wallet.dump();
    fields["wallet"] = wallet["wallet"]["uuid"];
    EXPECT_EQ(d.call("add_session", {fields}), ok_result());
    const Json stored = d.call("get_sessions", {nullptr})[0];
    for (const RecordField& field : RECORD_FIELDS)
      if (field.set_once) {
        EXPECT_NE(stored[field.name], fields[field.name]) << "the page's write takes " << field.name;
        fields[field.name] = stored[field.name];
      }
    EXPECT_EQ(stored["logged_how"], "entered");
    return fields;
  }
  // The device's only live record, with its wallet as the wallet's name.
  static Json only_record(SyncDevice& d) {
    Json records = d.call("get_sessions", {nullptr});
    EXPECT_EQ(records.size(), 1u);
    if (records.empty()) return Json::object();
    Json record = records[0];
    const Json wallets = d.call("get_wallets");
    for (const Json& wallet : wallets["wallets"])
      if (wallet["uuid"] == record["wallet"]) record["wallet"] = wallet["name"];
    return record;
  }
  static void expect_every_field(const Json& record, const Json& written, const char* way,
                                 bool (*carried)(const RecordField&) = nullptr) {
    for (const RecordField& field : RECORD_FIELDS) {
      if (carried && !carried(field)) continue;
      const Json expected = is_wallet(field) ? Json("Cage") : written[field.name];
      EXPECT_EQ(record[field.name], expected) << way << " misses the field " << field.name;
    }
  }
  fake::FakeBackend fb;
};

TEST_F(RecordFieldWalk, TheWriteTheExportAndTheImportsCarryEveryField) {
  auto a = device(false);
  const Json written = add_samples(*a);
  expect_every_field(only_record(*a), written, "the page's write and read");

  // The export holds every field but those set once; its own import reads
  // each back, and logs the record as imported.
  const std::string csv = (a->dir / "log.csv").string();
  ASSERT_EQ(write_sessions_csv(a->db_file, nullptr, csv), 1);
  auto from_csv = device(false);
  ASSERT_EQ(from_csv->call("import_from_csv", {csv})["imported"], 1);
  const Json imported = only_record(*from_csv);
  expect_every_field(imported, written, "the export and the own-CSV import",
                     [](const RecordField& field) { return !field.set_once; });
  EXPECT_EQ(imported["logged_how"], "imported");

  auto from_db = device(false);
  ASSERT_EQ(from_db->call("import_from_db", {a->db_file})["imported"], 1);
  expect_every_field(only_record(*from_db), written, "the database import");
}

// The mapped import offers every field its row gives guesses for: a column
// headed by the field's first guess is suggested for it and read into it.
TEST_F(RecordFieldWalk, TheMappedImportOffersAndReadsEveryFieldWithGuesses) {
  std::string header, cells;
  Json written = Json::object();
  for (const RecordField& field : RECORD_FIELDS) {
    if (!offered_by_mapped_import(field)) continue;
    written[field.name] = sample(field);
    header += (header.empty() ? "" : ",") + std::string(field.import_guesses[0]);
    const Json value = sample(field);
    cells += (cells.empty() ? "" : ",") + std::string("\"") +
             (value.is_string() ? value.get<std::string>() : value.dump()) + "\"";
  }
  auto d = device(false);
  write_bytes(d->dir / "other.csv", header + "\n" + cells + "\n");
  Json preview = d->call("preview_csv", {(d->dir / "other.csv").string(), nullptr});
  size_t column = 0;
  for (const RecordField& field : RECORD_FIELDS) {
    if (!offered_by_mapped_import(field)) continue;
    EXPECT_EQ(preview["plan"]["fields"][field.name], (Json{{"column", column++}}))
        << "the mapped import does not suggest the field " << field.name;
  }
  Json result = d->call("import_csv_mapped", {(d->dir / "other.csv").string(), preview["plan"]});
  ASSERT_EQ(result["imported"], 1) << result.dump();
  const Json record = d->call("get_sessions", {nullptr})[0];
  for (const auto& [name, value] : written.items())
    EXPECT_EQ(record[name], value) << "the mapped import misses the field " << name;
}

TEST_F(RecordFieldWalk, ThePushAndThePullCarryEverySyncedField) {
  auto a = device(), b = device();
  const Json written = add_samples(*a);
  ASSERT_TRUE(a->sync->run()["ok"].get<bool>());
  const std::vector<Json> rows = fb.rows();
  ASSERT_EQ(rows.size(), 1u);
  for (const RecordField& field : RECORD_FIELDS)
    if (field.synced) EXPECT_EQ(rows[0][field.name], written[field.name]) << "the push misses " << field.name;
  ASSERT_TRUE(b->sync->run()["ok"].get<bool>());
  Json pulled = b->call("get_sessions", {nullptr});
  ASSERT_EQ(pulled.size(), 1u);
  for (const RecordField& field : RECORD_FIELDS)
    if (field.synced) EXPECT_EQ(pulled[0][field.name], written[field.name]) << "the pull misses " << field.name;
}

// A pulled row is checked for every synced field's form, and two versions
// that differ in any one synced field are told apart by the tie rule.
TEST(RecordFieldRules, ThePulledRowCheckAndTheTieRuleSeeEverySyncedField) {
  Json row{{"uuid", "u"}, {"updated_at", "2024-01-01T00:00:00Z"}, {"deleted", false}};
  for (const RecordField& field : RECORD_FIELDS) row[field.name] = sample(field);
  row["wallet"] = "a-wallet-uuid";
  ASSERT_EQ(pulled_row_problem(row), std::nullopt);
  for (const RecordField& field : RECORD_FIELDS) {
    if (!field.synced) continue;
    Json broken = row;
    broken[field.name] = wrong_form(field);
    auto problem = pulled_row_problem(broken);
    EXPECT_TRUE(problem.has_value()) << "a pulled " << field.name << " of " << broken[field.name].dump()
                                     << " is applied";

    Json other = row;
    other[field.name] = nullptr;
    EXPECT_NE(tie_order(row, other), 0) << "the tie rule does not compare " << field.name;
  }
}

// The page's form is made from get_record_fields: every field is there in
// table order with its label, and the page holds an input for each.
TEST(RecordFieldRules, ThePageListsEveryField) {
  const Json listed = get_record_fields();
  ASSERT_EQ(listed.size(), RECORD_FIELDS.size());
  std::ifstream page_file(std::string(VARNIO_SOURCE_DIR) + "/ui/session/dialogs.html");
  std::stringstream page;
  page << page_file.rdbuf();
  for (size_t i = 0; i < RECORD_FIELDS.size(); ++i) {
    EXPECT_EQ(listed[i]["name"], RECORD_FIELDS[i].name);
    EXPECT_EQ(listed[i]["label"], RECORD_FIELDS[i].label);
    EXPECT_FALSE(std::string(RECORD_FIELDS[i].label).empty()) << RECORD_FIELDS[i].name << " has no label";
    std::string id = std::string("id=\"f-") + RECORD_FIELDS[i].name + "\"";
    for (char& c : id)
      if (c == '_') c = '-';
    EXPECT_NE(page.str().find(id), std::string::npos) << "the session dialog has no input " << id;
  }
}

}  // namespace
