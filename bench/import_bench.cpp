// Importing a 100,000-row CSV file, against the sqlite3 shell's `.import` of
// the same file into a plain table, and the mapped import of the same rows:
// by a plan over the same file, and by a plan over the rows written as another
// program's export (US dates, dollar amounts, stakes, start and end times,
// profit instead of cash-out); and a database of 5,000 records imported into
// itself against the same records imported from another file; and the file
// imported again into a log that holds it, its duplicates skipped or stored.
// Each iteration starts from a fresh database; preparing it is not timed.
// Run: build/import_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "store/db.hpp"
#include "transfer/import_csv.hpp"
#include "transfer/import_duplicates.hpp"
#include "transfer/import_db.hpp"
#include "transfer/import_mapped.hpp"
#include "store/schema.hpp"

namespace {

namespace fs = std::filesystem;
constexpr int ROWS = 100000;

const fs::path& bench_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("varnio-import-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// A file shaped like an export: a mix of cash games and tournaments, quoted
// locations with commas, empty optional cells; `rows` rows.
fs::path csv_file_of(int rows) {
  fs::path p = bench_dir() / ("sessions-" + std::to_string(rows) + ".csv");
  if (fs::exists(p)) return p;
  {
    std::ofstream out(p, std::ios::binary);
    out << "\xEF\xBB\xBF" << "date,type,buy_in,cash_out,location,hours,big_blind,field_size\r\n";
    for (int i = 0; i < rows; ++i) {
      int day = i % 28 + 1, month = i / 28 % 12 + 1, year = 2000 + i / 336 % 25;
      bool cash = i % 3 != 0;
      out << year << '-' << (month < 10 ? "0" : "") << month << '-' << (day < 10 ? "0" : "") << day << ','
          << (cash ? "Cash" : "Tournament") << ',' << (50 + i % 400) << '.' << (i % 100) << ','
          << (i * 37 % 900) << ".25," << (i % 5 == 0 ? "\"Casino, Room " + std::to_string(i % 17) + "\"" : "Home")
          << ',' << (cash ? std::to_string(1 + i % 9) + ".5" : "") << ',' << (cash ? "2" : "") << ','
          << (cash ? "" : std::to_string(10 + i % 500)) << "\r\n";
    }
  }
  return p;
}
const fs::path& csv_file() {
  static const fs::path path = csv_file_of(ROWS);
  return path;
}

// The same rows as csv_file(), laid out like another program's export.
const fs::path& tracker_file() {
  static const fs::path path = [] {
    fs::path p = bench_dir() / "tracker.csv";
    std::ofstream out(p, std::ios::binary);
    out << "Date,Game,Stakes,Location,Buy In,Start,End,Profit,Entrants\n";
    for (int i = 0; i < ROWS; ++i) {
      int day = i % 28 + 1, month = i / 28 % 12 + 1, year = 2000 + i / 336 % 25;
      bool cash = i % 3 != 0;
      int buy_cents = (50 + i % 400) * 100 + i % 100, out_cents = (i * 37 % 900) * 100 + 25;
      int profit = out_cents - buy_cents;
      auto dollars = [](int cents) {
        int whole = std::abs(cents) / 100, part = std::abs(cents) % 100;
        return std::string(cents < 0 ? "-" : "") + "$" + std::to_string(whole) + "." + (part < 10 ? "0" : "") +
               std::to_string(part);
      };
      out << month << '/' << day << '/' << year << ',' << (cash ? "Cash Game" : "MTT") << ','
          << (cash ? "$1/$2" : "") << ',' << (i % 5 == 0 ? "\"Casino, Room " + std::to_string(i % 17) + "\"" : "Home")
          << ',' << dollars(buy_cents) << ",7:30 PM," << (cash ? std::to_string(8 + i % 4) + ":00 PM" : "1:15 AM")
          << ',' << dollars(profit) << ',' << (cash ? "" : std::to_string(10 + i % 500)) << '\n';
    }
    return p;
  }();
  return path;
}

std::string fresh_db(const char* name) {
  fs::path db = bench_dir() / name;
  for (const auto& entry : fs::directory_iterator(bench_dir()))
    if (entry.path().filename().string().rfind(name, 0) == 0) fs::remove(entry.path());
  return db.string();
}

void BM_ImportFromCsv(benchmark::State& state) {
  const std::string csv = csv_file().string();
  for (auto _ : state) {
    state.PauseTiming();
    std::string db = fresh_db("varnio.db");
    varnio::init_db(db);
    state.ResumeTiming();
    varnio::Json result = varnio::import_from_csv(db, csv, nullptr);
    if (result["imported"] != ROWS) state.SkipWithError("import failed");
  }
  state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_ImportFromCsv)->Unit(benchmark::kMillisecond)->Iterations(5);

// A log that already holds the rows of csv_file(), made once and copied
// fresh for each iteration.
const fs::path& log_holding_csv() {
  static const fs::path path = [] {
    fs::path p = bench_dir() / "holding-template.db";
    varnio::init_db(p.string());
    varnio::import_from_csv(p.string(), csv_file().string(), nullptr);
    return p;
  }();
  return path;
}

void import_into_copy_of(benchmark::State& state, const fs::path& log, const varnio::Json& choice,
                         int64_t expect_imported) {
  const std::string csv = csv_file().string();
  const varnio::ImportOptions options{choice == "import" ? varnio::Duplicates::Import : varnio::Duplicates::Skip};
  for (auto _ : state) {
    state.PauseTiming();
    std::string db = fresh_db("again.db");
    fs::copy_file(log, db);
    state.ResumeTiming();
    varnio::Json result = varnio::import_from_csv(db, csv, nullptr, options);
    if (result["imported"] != expect_imported || result["duplicates"] != ROWS)
      state.SkipWithError(("import failed: " + result.dump()).c_str());
  }
  state.SetItemsProcessed(state.iterations() * ROWS);
}

// The same 100,000 rows imported again into the log that holds them: every
// row is looked up, found and confirmed, and none is stored.
void BM_ImportFromCsvAgainSkipped(benchmark::State& state) { import_into_copy_of(state, log_holding_csv(), "skip", 0); }
BENCHMARK(BM_ImportFromCsvAgainSkipped)->Unit(benchmark::kMillisecond)->Iterations(5);

// ... and imported anyway: the lookups on top of the full insert.
void BM_ImportFromCsvAgainImported(benchmark::State& state) {
  import_into_copy_of(state, log_holding_csv(), "import", ROWS);
}
BENCHMARK(BM_ImportFromCsvAgainImported)->Unit(benchmark::kMillisecond)->Iterations(5);

// What finding duplicates adds to every import into a log of 100,000
// records: reading the log's fields and hashing them, once per import.
void BM_LiveRecordIndexOf100k(benchmark::State& state) {
  varnio::Connection conn(log_holding_csv().string());
  for (auto _ : state) {
    varnio::LiveRecordIndex live(conn);
    if (live.size() != ROWS) state.SkipWithError("the log is not whole");
  }
  state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_LiveRecordIndexOf100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void run_mapped(benchmark::State& state, const std::string& csv, const varnio::Json& plan) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string db = fresh_db("mapped.db");
    varnio::init_db(db);
    state.ResumeTiming();
    varnio::Json result = varnio::import_csv_mapped(db, csv, plan, nullptr);
    if (result["imported"] != ROWS) state.SkipWithError(("import failed: " + result.dump()).c_str());
  }
  state.SetItemsProcessed(state.iterations() * ROWS);
}

void BM_ImportCsvMappedSameFile(benchmark::State& state) {
  const varnio::Json plan = {
      {"date_order", "YYYY-MM-DD"},
      {"fields", {{"date", {{"column", 0}}}, {"type", {{"column", 1}}}, {"buy_in", {{"column", 2}}},
                  {"cash_out", {{"column", 3}}}, {"location", {{"column", 4}}}, {"hours", {{"column", 5}}},
                  {"big_blind", {{"column", 6}}}, {"field_size", {{"column", 7}}}}}};
  run_mapped(state, csv_file().string(), plan);
}
BENCHMARK(BM_ImportCsvMappedSameFile)->Unit(benchmark::kMillisecond)->Iterations(5);

// The plan the preview suggests for the export layout, every derivation in use.
void BM_ImportCsvMappedTrackerLayout(benchmark::State& state) {
  const std::string csv = tracker_file().string();
  const varnio::Json plan = varnio::preview_csv(csv, nullptr)["plan"];
  run_mapped(state, csv, plan);
}
BENCHMARK(BM_ImportCsvMappedTrackerLayout)->Unit(benchmark::kMillisecond)->Iterations(5);

// The import at 100,000 and 1,000,000 rows beside what the engine itself
// takes to fill the program's own table (same columns and indexes, a uuid
// and a time stamp per row) from the same file: the sqlite3 shell reads the
// file into a temporary table and inserts it all in one statement.
void BM_ImportFromCsvRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string csv = csv_file_of(rows).string();
  for (auto _ : state) {
    state.PauseTiming();
    std::string db = fresh_db("sized.db");
    varnio::init_db(db);
    state.ResumeTiming();
    varnio::Json result = varnio::import_from_csv(db, csv, nullptr);
    if (result["imported"] != rows) state.SkipWithError("import failed");
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ImportFromCsvRows)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The shell's statements: the file into a table of texts, and from there into
// the program's own table with a uuid and a time stamp per row.
std::string staging_statements(const std::string& csv, const char* schema) {
  return std::string("CREATE ") + (std::string(schema) == "temp" ? "TEMP " : "") +
         "TABLE staging(date, type, buy_in, cash_out, location, hours, big_blind, field_size);\n" +
         ".import --csv --skip 1 --schema " + schema + " " + csv + " staging\n";
}
const char* const FILL_OWN_TABLE =
    "BEGIN;\n"
    "INSERT INTO sessions(type, buy_in, cash_out, location, date, hours, big_blind, field_size, uuid, updated_at, "
    "deleted) SELECT trim(type), CAST(buy_in AS REAL), CAST(cash_out AS REAL), trim(location), trim(date), "
    "CAST(NULLIF(hours, '') AS REAL), CAST(NULLIF(big_blind, '') AS REAL), CAST(NULLIF(field_size, '') AS INTEGER), "
    "lower(substr(h, 1, 8) || '-' || substr(h, 9, 4) || '-4' || substr(h, 14, 3) || '-' || substr(h, 17, 4) || "
    "'-' || substr(h, 21, 12)), strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), 0 "
    "FROM (SELECT *, hex(randomblob(16)) AS h FROM staging);\n"
    "COMMIT;\n";

// `with_file`: the timed run reads the file too (all the import does); else
// the file is read into a table beforehand and only the insert is timed.
void sqlite3_fills_own_table(benchmark::State& state, bool with_file) {
  const int rows = static_cast<int>(state.range(0));
  const std::string csv = csv_file_of(rows).string();
  const fs::path before = bench_dir() / "before.sql", timed = bench_dir() / "timed.sql";
  std::ofstream(before) << (with_file ? "" : staging_statements(csv, "main"));
  std::ofstream(timed) << (with_file ? staging_statements(csv, "temp") : "") << FILL_OWN_TABLE;
  auto shell = [](const std::string& db, const fs::path& script) {
    return "sqlite3 '" + db + "' < '" + script.string() + "'";
  };
  for (auto _ : state) {
    state.PauseTiming();
    std::string db = fresh_db("own-table.db");
    varnio::init_db(db);
    if (std::system(shell(db, before).c_str()) != 0) state.SkipWithError("sqlite3 failed");
    const std::string command = shell(db, timed);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 failed");
    state.PauseTiming();
    varnio::Connection conn(db);
    varnio::Statement count = conn.prepare("SELECT COUNT(*) FROM sessions");
    count.step();
    if (count.int64(0) != rows) state.SkipWithError("sqlite3 did not fill every row");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
void BM_Sqlite3ShellFillsTheOwnTable(benchmark::State& state) { sqlite3_fills_own_table(state, true); }
BENCHMARK(BM_Sqlite3ShellFillsTheOwnTable)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_Sqlite3ShellFillsTheOwnTableFromATable(benchmark::State& state) { sqlite3_fills_own_table(state, false); }
BENCHMARK(BM_Sqlite3ShellFillsTheOwnTableFromATable)
    ->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sqlite3ShellImport(benchmark::State& state) {
  const std::string csv = csv_file().string();
  for (auto _ : state) {
    state.PauseTiming();
    std::string db = fresh_db("plain.db");
    std::string command = "sqlite3 '" + db + "' '.import --csv " + csv + " sessions'";
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 .import failed");
  }
  state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_Sqlite3ShellImport)->Unit(benchmark::kMillisecond)->Iterations(5);

// A log of `rows` records as the program keeps them, written once.
const fs::path& log_file(int rows) {
  static const fs::path path = [rows] {
    fs::path p = bench_dir() / "log-template.db";
    varnio::init_db(p.string());
    varnio::Connection conn(p.string());
    conn.prepare(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO sessions(type, buy_in, cash_out, location, date, hours, uuid, updated_at) "
            "SELECT CASE WHEN i % 3 THEN 'Cash' ELSE 'Tournament' END, 50 + i % 400, i * 37 % 900, "
            "'Club ' || (i % 17), printf('%04d-%02d-%02d', 2000 + i % 25, 1 + i % 12, 1 + i % 28), 1 + i % 9, "
            "lower(hex(randomblob(16))), '2024-05-01T00:00:00.000Z' FROM n")
        .bind(1, rows)
        .run();
    conn.commit();
    return p;
  }();
  return path;
}

constexpr int LOG_ROWS = 5000;

// The live database imported into itself (read from a snapshot) against the
// same file imported from a copy of it: the two should cost about the same.
void run_db_import(benchmark::State& state, bool into_itself) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string db = fresh_db("live.db");
    std::string other = fresh_db("other.db");
    fs::copy_file(log_file(LOG_ROWS), db);
    fs::copy_file(log_file(LOG_ROWS), other);
    state.ResumeTiming();
    varnio::Json result = varnio::import_from_db(db, into_itself ? db : other, nullptr);
    if (result["imported"] != LOG_ROWS) state.SkipWithError(("import failed: " + result.dump()).c_str());
  }
  state.SetItemsProcessed(state.iterations() * LOG_ROWS);
}
void BM_ImportDbIntoItself(benchmark::State& state) { run_db_import(state, true); }
void BM_ImportDbFromAnotherFile(benchmark::State& state) { run_db_import(state, false); }
BENCHMARK(BM_ImportDbIntoItself)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportDbFromAnotherFile)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(bench_dir());
  return 0;
}
