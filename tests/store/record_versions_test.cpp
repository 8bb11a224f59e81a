// The records' versions: kept by the triggers through every write path
// (the page, imports, restores, a program that knows nothing of them),
// read back as a history with its changes, restored as new edits, and
// consistent with the records after a kill in the middle of a write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "store/record_history.hpp"
#include "store/record_versions.hpp"
#include "store/schema.hpp"
#include "store/synced_tables.hpp"
#include "tests/support/files.hpp"
#include "tests/support/local_device.hpp"
#include "tests/support/wallet_calls.hpp"

namespace varnio {
namespace {

using testing::add_wallet;
using testing::LocalDevice;
using testing::names_starting_with;
using testing::query_value;
using testing::write_bytes;

// The base session of most tests here. Its cash-out of 250 is the figure the later expectations
// start from, and it has no notes, so that field reads back as null until an edit sets it.
const Json CASH = {{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 250}, {"date", "2024-05-01"}, {"location", "Aria"}};

// Runs one operation that must succeed and hands back its whole answer, so a caller can go on to
// read a uuid from it. The check is an EXPECT, so a refused call is reported with its answer and
// the test goes on. Empty braces for the arguments make an empty JSON array.
Json ok(LocalDevice& d, const std::string& op, std::vector<Json> args) {
  Json result = d.call(op, Json(std::move(args)));
  EXPECT_EQ(result["ok"], true) << op << ": " << result.dump();
  return result;
}

// Reads the file itself rather than asking an operation, so it also works for a session that is
// marked deleted but whose row is still there.
std::string session_uuid(LocalDevice& d, int64_t id) {
  return query_value(d.db_file, "SELECT uuid FROM sessions WHERE id=" + std::to_string(id)).get<std::string>();
}

// The versions in the answer come newest first: index 0 is the state most recently replaced, not
// the record as it stands now, which is under "current".
Json history(LocalDevice& d, const std::string& table, const std::string& uuid) {
  return d.call("get_record_history", Json::array({table, uuid}));
}

// Counts over all tables and records, so a test that uses it must account for each write it made.
int64_t version_count(LocalDevice& d) { return query_value(d.db_file, "SELECT count(*) FROM record_versions").get<int64_t>(); }

// Looks for "old." plus the field's name in the stored text of the update and delete triggers, so
// a field added to a table but not to its triggers shows up here by name.
TEST(RecordVersions, EverySyncedTableHasItsTriggersWithEveryField) {
  LocalDevice d;
  for (const LocalSyncedTable* table : local_synced_tables()) {
    for (const char* event : {"update", "delete"}) {
      const std::string name = std::string("record_versions_") + table->name + "_" + event;
      // A missing trigger gives no text, and the assertion below ends the test there, before the
      // value is read as a string.
      Json sql = query_value(d.db_file, "SELECT sql FROM sqlite_master WHERE type='trigger' AND name='" + name + "'");
      ASSERT_TRUE(sql.is_string()) << name;
      for (const RecordField& field : table->fields)
        EXPECT_NE(sql.get<std::string>().find(std::string("old.") + field.name), std::string::npos)
            << name << " lacks " << field.name;
    }
  }
}

TEST(RecordVersions, TriggersMadeForFewerFieldsAreMadeAgain) {
  LocalDevice d;
  {
    // As a version of the program before a field joined would have left them.
    Connection conn(d.db_file);
    // The trigger init_db made has to go first, as SQLite refuses a second one of the same name.
    conn.exec("DROP TRIGGER record_versions_sessions_update");
    conn.exec("CREATE TRIGGER record_versions_sessions_update AFTER UPDATE ON sessions BEGIN "
              "INSERT INTO record_versions(table_name,uuid,content,deleted,updated_at,replaced_at,reason,unpushed,"
              "by_deletion) VALUES('sessions',old.uuid,json_object('type',old.type),0,NULL,'x','edited',0,0); END");
    conn.commit();
  }
  // A second run on a file that already has its tables: it has to notice that the trigger's text
  // is out of date, not merely that a trigger of that name exists.
  init_db(d.db_file);
  Connection conn(d.db_file);
  // SQLite keeps the text of a CREATE TRIGGER statement, so the whole definition can be compared.
  // The layout's id goes into making that text, so it is read from this same file; the first
  // statement is the one for updates.
  EXPECT_EQ(query_value(d.db_file, "SELECT sql FROM sqlite_master WHERE name='record_versions_sessions_update'"),
            version_trigger_statements(SESSIONS_TABLE, version_layout_id(conn, SESSIONS_TABLE))[0]);
}

TEST(RecordVersions, PageEditsAndDeletesKeepTheVersionsTheyReplaceWithTheirChanges) {
  LocalDevice d;
  ok(d, "add_session", {CASH});
  const std::string uuid = session_uuid(d, 1);
  EXPECT_EQ(history(d, "sessions", uuid)["versions"], Json::array()) << "a new record replaced nothing";

  Json edited = CASH;
  // Two fields change in one edit. That must give one version with two changes, not two versions.
  edited["cash_out"] = 300;
  edited["notes"] = "good table";
  ok(d, "update_session", {1, edited});
  ok(d, "update_session", {1, edited});  // the same fields again: nothing replaced
  ok(d, "delete_session", {1});

  Json h = history(d, "sessions", uuid);
  // Four writes after the add would be too many to count: the first edit keeps one version, the
  // same edit again keeps none, and the deletion keeps one, which makes 2.
  EXPECT_EQ(h["total"], 2);
  ASSERT_EQ(h["versions"].size(), 2u) << h.dump();
  EXPECT_EQ(h["current"]["deleted"], true);
  const Json& newest = h["versions"][0];  // the edited version, replaced by the deletion
  EXPECT_EQ(newest["reason"], "deleted");
  EXPECT_EQ(newest["reason_text"], "Deleted here");
  EXPECT_EQ(newest["fields"]["cash_out"], 300.0);
  // A version's changes lead to the state that replaced it. The deletion left the fields alone, so
  // the mark is the only difference listed.
  EXPECT_EQ(newest["changes"], (Json::array({{{"field", "deleted"}, {"label", "Deleted"}, {"before", false}, {"after", true}}})));
  const Json& oldest = h["versions"][1];  // the first version, replaced by the edit
  EXPECT_EQ(oldest["reason"], "edited");
  EXPECT_EQ(oldest["fields"]["cash_out"], 250.0);
  EXPECT_EQ(oldest["fields"]["notes"], nullptr);
  EXPECT_EQ(oldest["lost_edit"], false);
  // Compared with the next newer version and not with the record as it is now, so the later
  // deletion is absent here. The changes are compared as an array, so their order counts too.
  EXPECT_EQ(oldest["changes"], (Json::array({{{"field", "cash_out"}, {"label", "Cash-out"}, {"before", 250.0}, {"after", 300.0}},
                                             {{"field", "notes"}, {"label", "Notes"}, {"before", nullptr}, {"after", "good table"}}})));
  // The stamps are compared as strings, which gives the order in time because they are written
  // from year down to milliseconds at a fixed width.
  EXPECT_EQ(h["versions"][0]["updated_at"] > h["versions"][1]["updated_at"], true);
}

// A version's content is a JSON array named by its layout; a file keeps the
// versions written under an older layout (fewer fields) and, from before the
// layouts, as a JSON object: each reads with every field of the table now.
TEST(RecordVersions, EveryStoredFormOfAVersionReadsBack) {
  LocalDevice d;
  ok(d, "add_session", {CASH});
  const std::string uuid = session_uuid(d, 1);
  {
    Connection conn(d.db_file);
    // A layout of two fields. Under it the content ["Cash",200] reads as type "Cash" and cash_out
    // 200, by position alone.
    conn.exec("INSERT INTO record_version_layouts(id,table_name,fields) VALUES(900,'sessions','[\"type\",\"cash_out\"]')");
    Statement kept = conn.prepare(
        "INSERT INTO record_versions(id,table_name,uuid,content,deleted,updated_at,replaced_at,reason,unpushed,"
        "by_deletion,layout) VALUES(?,'sessions',?,?,0,'2020-01-01T00:00:00.000Z','2020-01-02T00:00:00.000Z',"
        "'edited',0,0,?)");
    // The object form carries its own field names, so its layout is bound as null.
    kept.bind(1, 1).bind(2, uuid).bind(3, "{\"type\":\"Cash\",\"buy_in\":100,\"date\":\"2024-05-01\",\"cash_out\":150,\"notes\":\"old\"}").bind(4, nullptr).run();
    // A statement that has run must be reset before it can take new values and run again.
    kept.reset();
    kept.bind(1, 2).bind(2, uuid).bind(3, "[\"Cash\",200]").bind(4, 900).run();
    conn.commit();
  }
  Json edited = CASH;
  edited["cash_out"] = 300;
  ok(d, "update_session", {1, edited});  // a version under today's layout: cash-out 250
  // The two rows above took ids 1 and 2, so the version the trigger wrote for this edit is 3.
  EXPECT_EQ(query_value(d.db_file, "SELECT json_type(content) FROM record_versions WHERE id=3"), "array");
  Json h = history(d, "sessions", uuid);
  ASSERT_EQ(h["versions"].size(), 3u) << h.dump();
  const struct {
    double cash_out;
    Json notes;
    Json location;
  } expected[] = {{250, nullptr, "Aria"}, {200, nullptr, nullptr}, {150, "old", nullptr}};
  // Newest first: 250 from the trigger, 200 from the two-field layout, 150 from the object. A
  // field that the stored form lacks is still present in the answer, as null, so the number of
  // fields is the table's in all three.
  for (size_t i = 0; i < 3; ++i) {
    const Json& fields = h["versions"][i]["fields"];
    EXPECT_EQ(fields.size(), SESSIONS_TABLE.fields.size()) << i;
    EXPECT_EQ(fields["cash_out"], expected[i].cash_out) << i;
    EXPECT_EQ(fields["notes"], expected[i].notes) << i;
    EXPECT_EQ(fields["location"], expected[i].location) << i;
  }
  // Restoring the pre-layout version brings back its fields.
  ok(d, "restore_version", {1});
  // SQLite writes the real number 150 as "150.0" when joining text. Were either column null, the
  // whole result would be null, so one comparison covers both fields.
  EXPECT_EQ(query_value(d.db_file, "SELECT cash_out || notes FROM sessions"), "150.0old");
}

// These writes touch only the bookkeeping columns or set a field to the value it has. The triggers
// do fire on such updates unless told otherwise, so the count of 0 shows that they tell a changed
// field from a written one.
TEST(RecordVersions, BookkeepingWritesKeepNoVersion) {
  LocalDevice d;
  ok(d, "add_session", {CASH});
  {
    Connection conn(d.db_file);
    conn.exec("UPDATE sessions SET synced_at=updated_at");                       // marked as pushed
    conn.exec("UPDATE sessions SET updated_at='2030-01-01T00:00:00.000Z'");       // a stamp rewritten
    conn.exec("UPDATE sessions SET cash_out=cash_out, location=location");       // equal values
    conn.commit();
  }
  EXPECT_EQ(version_count(d), 0);
}

TEST(RecordVersions, TheLedgersPageWritesKeepVersionsToo) {
  LocalDevice d;
  const std::string stars = add_wallet(d, "Stars");
  Json entry = ok(d, "add_ledger_entry", {{{"kind", "deposit"}, {"amount", 50}, {"date", "2024-05-01"}, {"wallet", stars}}});
  // The ledger's operations name an entry by its uuid, where those for sessions take the row's id.
  const std::string entry_uuid = entry["entry"]["uuid"];
  ok(d, "update_ledger_entry", {entry_uuid, {{"kind", "deposit"}, {"amount", 75}, {"date", "2024-05-01"}, {"wallet", stars}}});
  ok(d, "delete_ledger_entry", {entry_uuid});
  ok(d, "update_wallet", {stars, {{"name", "PokerStars"}, {"kind", "online"}}});

  Json entry_history = history(d, "ledger_entries", entry_uuid);
  ASSERT_EQ(entry_history["versions"].size(), 2u);
  EXPECT_EQ(entry_history["versions"][0]["fields"]["amount"], 75.0);
  EXPECT_EQ(entry_history["versions"][1]["fields"]["amount"], 50.0);
  Json wallet_history = history(d, "wallets", stars);
  ASSERT_EQ(wallet_history["versions"].size(), 1u);
  EXPECT_EQ(wallet_history["versions"][0]["fields"]["name"], "Stars");
  EXPECT_EQ(wallet_history["versions"][0]["changes"][0]["after"], "PokerStars");
}

TEST(RecordVersions, AProgramThatKnowsNothingOfVersionsStillKeepsThem) {
  LocalDevice d;
  ok(d, "add_session", {CASH});
  ok(d, "add_session", {CASH});
  // Read before the raw delete, since row 2 and its uuid are gone from the table afterwards.
  const std::string edited_uuid = session_uuid(d, 1), removed_uuid = session_uuid(d, 2);
  // The sqlite3 library alone: no function or statement of this program.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(d.db_file.c_str(), &db), SQLITE_OK);
  // Triggers are stored in the database file, so they run for whatever SQLite connection makes the
  // change. For the same reason their text may use only functions that plain SQLite has.
  ASSERT_EQ(sqlite3_exec(db, "UPDATE sessions SET location='Bellagio' WHERE id=1; DELETE FROM sessions WHERE id=2",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);

  Json edited = history(d, "sessions", edited_uuid);
  ASSERT_EQ(edited["versions"].size(), 1u);
  EXPECT_EQ(edited["versions"][0]["reason"], "edited");
  EXPECT_EQ(edited["versions"][0]["fields"]["location"], "Aria");
  // A row removed outright is a deleted record: listed, and restored under its uuid.
  Json deleted = d.call("get_recently_deleted", Json::array({Json::array({"sessions"})}));
  ASSERT_EQ(deleted["total"], 1) << deleted.dump();
  EXPECT_EQ(deleted["records"][0]["uuid"], removed_uuid);
  ok(d, "restore_version", {deleted["records"][0]["version"]});
  // The row was gone, so the restore had to insert it again: "Aria0" is its location followed by a
  // deleted mark of 0.
  EXPECT_EQ(query_value(d.db_file, "SELECT location || deleted FROM sessions WHERE uuid='" + removed_uuid + "'"), "Aria0");
}

TEST(RecordVersions, RestoringADeletedRecordIsANewEditThatSyncs) {
  LocalDevice d;
  ok(d, "add_session", {CASH});
  const std::string uuid = session_uuid(d, 1);
  {
    Connection conn(d.db_file);
    // Makes the session look pushed, so that the delete and the restore start from a record with
    // nothing waiting.
    conn.exec("UPDATE sessions SET synced_at=updated_at");
    conn.commit();
  }
  ok(d, "delete_session", {1});
  // A deletion from the page leaves the row in place, marked as deleted and with a new stamp. The
  // restore must come later than that stamp to win where the newer edit counts.
  const std::string tombstone = query_value(d.db_file, "SELECT updated_at FROM sessions").get<std::string>();
  Json deleted = d.call("get_recently_deleted", Json::array({nullptr, 0, 10}));
  ASSERT_EQ(deleted["records"].size(), 1u) << deleted.dump();
  EXPECT_EQ(deleted["records"][0]["reason_text"], "Deleted here");
  EXPECT_EQ(deleted["records"][0]["fields"]["location"], "Aria");

  // Taken after the delete, so that the difference is the restore's own nudge.
  const int nudges = d.nudges;
  EXPECT_EQ(d.call("restore_version", Json::array({deleted["records"][0]["version"]})),
            (Json{{"ok", true}, {"table", "sessions"}, {"uuid", uuid}, {"deleted", false}}));
  EXPECT_EQ(d.nudges, nudges + 1);
  EXPECT_EQ(d.call("get_session", Json::array({1}))["location"], "Aria");
  EXPECT_GT(query_value(d.db_file, "SELECT updated_at FROM sessions").get<std::string>(), tombstone);
  // IS NOT gives 1 for a null synced_at as well, where a plain inequality would give null.
  EXPECT_EQ(query_value(d.db_file, "SELECT synced_at IS NOT updated_at FROM sessions"), 1) << "it waits to be pushed";
  EXPECT_EQ(d.call("get_recently_deleted", Json::array({}))["total"], 0);
  Json h = history(d, "sessions", uuid);
  // The restore replaced the deleted state, so that state is now a version itself, and the
  // deletion stays in the history.
  EXPECT_EQ(h["versions"][0]["reason"], "restored");
  EXPECT_EQ(h["versions"][0]["deleted"], true);

  // A version no longer kept, a table that is not one: refused, nothing written.
  EXPECT_EQ(d.call("restore_version", Json::array({999}))["code"], "unknown_version");
  // An unknown version is answered with a code, but a table name outside the synced ones throws.
  EXPECT_THROW(d.call("get_record_history", Json::array({"settings", uuid})), std::exception);
}

TEST(RecordVersions, RecentlyDeletedListsTheLastDeletionOfEachRecordPagedAndByTable) {
  LocalDevice d;
  for (int i = 0; i < 3; ++i) ok(d, "add_session", {CASH});
  const std::string stars = add_wallet(d, "Stars");
  add_wallet(d, "Cage", "cash");
  ok(d, "delete_session", {1});
  ok(d, "restore_version", {history(d, "sessions", session_uuid(d, 1))["versions"][0]["version"]});
  ok(d, "delete_session", {2});
  ok(d, "delete_wallet", {stars});
  ok(d, "delete_session", {1});  // deleted again: listed once, as its last deletion

  // The arguments are the tables, the offset and the page size; null stands for all tables. The
  // total counts the whole list, so it is 3 though the page holds 2.
  Json all = d.call("get_recently_deleted", Json::array({nullptr, 0, 2}));
  EXPECT_EQ(all["total"], 3);
  ASSERT_EQ(all["records"].size(), 2u);
  // Latest deletion first: session 1, deleted a second time at the end, then the wallet, then
  // session 2, which is left for the page at offset 2.
  EXPECT_EQ(all["records"][0]["uuid"], session_uuid(d, 1));
  EXPECT_EQ(all["records"][1]["table"], "wallets");
  EXPECT_EQ(d.call("get_recently_deleted", Json::array({nullptr, 2, 2}))["records"][0]["uuid"], session_uuid(d, 2));
  Json bankroll = d.call("get_recently_deleted", Json::array({Json::array({"wallets", "ledger_entries"})}));
  ASSERT_EQ(bankroll["total"], 1);
  EXPECT_EQ(bankroll["records"][0]["fields"]["name"], "Stars");
}

TEST(RecordVersions, ImportsAddRecordsAndLeaveEveryVersionAsItWas) {
  LocalDevice d;
  ok(d, "add_session", {CASH});
  Json edited = CASH;
  edited["cash_out"] = 90;
  ok(d, "update_session", {1, edited});
  // Joins the id, content and reason of the versions into one string, so an added, removed or
  // rewritten version changes it.
  const Json before = query_value(d.db_file, "SELECT group_concat(id || content || reason) FROM record_versions");

  const std::string csv = d.path("own.csv");
  write_bytes(csv, "date,type,buy_in,cash_out,location\n2024-06-01,Cash,10,30,Home\n");
  ok(d, "import_from_csv", {csv, "import"});
  ok(d, "import_csv_mapped", {csv, d.call("preview_csv", Json::array({csv}))["plan"], "import"});
  LocalDevice other;
  ok(other, "add_session", {CASH});
  ok(d, "import_from_db", {other.db_file, "import"});
  const std::string ledger = d.path("ledger.csv");
  write_bytes(ledger, "date,kind,amount,wallet,wallet_kind,to_wallet,to_wallet_kind,note\r\n"
                      "2024-05-01,deposit,500,GG,online,,,\r\n");
  ok(d, "import_ledger_csv", {ledger, "import"});

  // One session added by hand and one from each of the three session imports make 4. The ledger
  // file adds none.
  EXPECT_EQ(query_value(d.db_file, "SELECT count(*) FROM sessions"), 4);
  EXPECT_EQ(query_value(d.db_file, "SELECT group_concat(id || content || reason) FROM record_versions"), before);
}

TEST(RecordVersions, TheWipeClearsThemAndItsSafetyCopyKeepsThem) {
  LocalDevice d;
  ok(d, "add_session", {CASH});
  ok(d, "delete_session", {1});
  ASSERT_EQ(version_count(d), 1);
  ok(d, "wipe_local", {});
  EXPECT_EQ(version_count(d), 0);
  // The reason a writer sets is a row in this table. One left behind by the wipe would be given to
  // later changes.
  EXPECT_EQ(query_value(d.db_file, "SELECT count(*) FROM version_reason"), 0);
  auto copies = names_starting_with(d.dir.path(), "varnio.db.safety-wipe-");
  ASSERT_EQ(copies.size(), 1u);
  // The copy holds the version made by the delete, so it must be taken before the wipe clears the
  // table.
  EXPECT_EQ(query_value((d.dir / copies[0]).string(), "SELECT count(*) FROM record_versions"), 1);
  // Writes after the wipe name their reason from the change again.
  ok(d, "add_session", {CASH});
  // The id is 2 because numbering goes on after the wipe.
  ok(d, "delete_session", {2});
  EXPECT_EQ(query_value(d.db_file, "SELECT reason FROM record_versions"), "deleted");
}

TEST(RecordVersions, AReasonSetByAWriterNeverOutlivesItsTransaction) {
  LocalDevice d;
  ok(d, "add_session", {CASH});
  {
    Connection conn(d.db_file);
    // The reason is written inside the open transaction, so the rollback when the connection
    // closes takes it away together with the update.
    set_version_reason(conn, version_reason::SYNCED);
    conn.exec("UPDATE sessions SET cash_out=1");
    // dropped without commit: the reason goes with the change
  }
  Json edited = CASH;
  edited["cash_out"] = 5;
  ok(d, "update_session", {1, edited});
  // The reasons are joined with commas, so plain "edited" also proves that there is just one
  // version.
  EXPECT_EQ(query_value(d.db_file, "SELECT group_concat(reason) FROM record_versions"), "edited");
}

// Edits committed one by one, each adding one to a record's cash-out, by a
// process killed at a moment of the engine's choosing: every committed edit
// has its version and no other version exists.
TEST(RecordVersions, AKillDuringWritesLeavesVersionsAndRecordsConsistent) {
  LocalDevice d;
  for (int i = 0; i < 20; ++i) ok(d, "add_session", {CASH});
  // Each number is a count of SQLite's virtual machine steps before the kill. The file is kept
  // between rounds, so versions and cash-outs build up over the three kills.
  for (int steps : {5000, 40000, 150000}) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child opens its own connection after the fork, as SQLite does not allow one to be
      // carried across it.
      Connection conn(d.db_file);
      // Static, because the handler is a plain function pointer and its lambda can capture
      // nothing. The parent never gets here, so each child sets it afresh from its own steps.
      static int left = steps;
      sqlite3_progress_handler(conn.handle(), 1, [](void*) -> int {
        // SIGKILL cannot be caught, so no destructor or rollback runs, and the next connection has
        // to recover the file. Returning 0 lets the statement go on; another value would interrupt
        // it.
        if (--left == 0) ::raise(SIGKILL);
        return 0;
      }, nullptr);
      for (int round = 0; round < 1000; ++round) {
        conn.exec("UPDATE sessions SET cash_out=cash_out+1 WHERE id=" + std::to_string(round % 20 + 1));
        // Changes notes but not cash_out, so two neighbouring versions may hold the same cash-out.
        // The kill can also land between two rows of this one statement.
        if (round % 3 == 2) conn.exec("UPDATE sessions SET notes='x' || cash_out");  // many rows in one statement
        conn.commit();
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that got through all its rounds exits with 0 and fails here, since nothing would
    // have been tested.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writes were not cut short at " << steps;
    EXPECT_EQ(query_value(d.db_file, "PRAGMA integrity_check"), "ok");
    // Each record's versions, oldest first, then the record as it is: the
    // cash-out rose by one at each committed step that changed it, so the
    // steps where it differs are exactly its rise since 250.
    Connection conn(d.db_file);
    Statement records = conn.prepare("SELECT uuid, cash_out FROM sessions");
    // The left join keeps versions that have no layout row. Ordering by id gives the order in
    // which they were written.
    Statement chain = conn.prepare(
        "SELECT v.content, l.fields FROM record_versions v LEFT JOIN record_version_layouts l ON l.id=v.layout "
        "WHERE v.uuid=? ORDER BY v.id");
    int64_t versions = 0;
    while (records.step()) {
      std::vector<double> cash_outs;
      // One statement serves all records, so it is reset before it takes the next uuid.
      chain.reset();
      chain.bind(1, records.text(0));
      while (chain.step()) cash_outs.push_back(version_fields(SESSIONS_TABLE, chain.text(0), chain.opt_text(1))["cash_out"].get<double>());
      versions += static_cast<int64_t>(cash_outs.size());
      // The record's present value closes the chain, so the step from its last version to now is
      // checked too.
      cash_outs.push_back(records.real(1));
      int rises = 0;
      for (size_t i = 1; i < cash_outs.size(); ++i) {
        EXPECT_TRUE(cash_outs[i] == cash_outs[i - 1] || cash_outs[i] == cash_outs[i - 1] + 1) << records.text(0);
        rises += cash_outs[i] != cash_outs[i - 1];
      }
      // For example, versions 250, 251, 251 and a present 252 give two rises, and 252 - 250 is 2.
      // A committed edit without its version would show as a jump of 2, and a version without its
      // edit as a rise too many or a fall.
      EXPECT_EQ(rises, records.real(1) - 250.0) << records.text(0);
    }
    EXPECT_GT(versions, 0) << "nothing was written before the kill at " << steps;
  }
}

}  // namespace
}  // namespace varnio
