// Importing a 100,000-row CSV file, against the sqlite3 shell's `.import` of
// the same file into a plain table. Each iteration starts from a fresh
// database; preparing it is not timed. Run: build/import_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "store/import_csv.hpp"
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
// locations with commas, empty optional cells.
const fs::path& csv_file() {
  static const fs::path path = [] {
    fs::path p = bench_dir() / "sessions.csv";
    std::ofstream out(p, std::ios::binary);
    out << "\xEF\xBB\xBF" << "date,type,buy_in,cash_out,location,hours,big_blind,field_size\r\n";
    for (int i = 0; i < ROWS; ++i) {
      int day = i % 28 + 1, month = i / 28 % 12 + 1, year = 2000 + i / 336 % 25;
      bool cash = i % 3 != 0;
      out << year << '-' << (month < 10 ? "0" : "") << month << '-' << (day < 10 ? "0" : "") << day << ','
          << (cash ? "Cash" : "Tournament") << ',' << (50 + i % 400) << '.' << (i % 100) << ','
          << (i * 37 % 900) << ".25," << (i % 5 == 0 ? "\"Casino, Room " + std::to_string(i % 17) + "\"" : "Home")
          << ',' << (cash ? std::to_string(1 + i % 9) + ".5" : "") << ',' << (cash ? "2" : "") << ','
          << (cash ? "" : std::to_string(10 + i % 500)) << "\r\n";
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(bench_dir());
  return 0;
}
