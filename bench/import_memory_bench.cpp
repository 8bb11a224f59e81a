// Peak resident memory of the CSV imports over 1,000,000 rows. Each
// measurement runs in a fresh process (this program started again with
// --measure), so that nothing of an earlier import or of the file's making
// counts: the child reads its VmHWM (/proc/self/status) once the database
// is prepared and again after the import, and prints both.
// Run: build/import_memory_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "store/schema.hpp"
#include "transfer/import_csv.hpp"
#include "transfer/import_mapped.hpp"

namespace {

namespace fs = std::filesystem;
constexpr int ROWS = 1'000'000;

const fs::path& bench_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("varnio-import-memory-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// An export-shaped file: date, type, buy-in, cash-out, location, hours, big
// blind; about 25 bytes a row.
const fs::path& csv_file() {
  static const fs::path path = [] {
    fs::path p = bench_dir() / "sessions.csv";
    std::ofstream out(p, std::ios::binary);
    out << "date,type,buy_in,cash_out,location,hours,big_blind\n";
    for (int i = 0; i < ROWS; ++i) {
      bool cash = i % 3 != 0;
      out << 2000 + i % 25 << '-' << 1 + i % 9 << '-' << 1 + i % 9 << ',' << (cash ? "Cash" : "Tournament") << ','
          << 50 + i % 400 << ',' << i * 37 % 900 << ',' << (i % 5 == 0 ? "Home" : "") << ',' << (cash ? "2" : "")
          << ',' << (cash ? "1" : "") << '\n';
    }
    return p;
  }();
  return path;
}

// The process's peak resident memory so far, in kB.
long peak_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// The child: prepares the database, imports, prints "<before kB> <peak kB> <imported>".
int measure(const std::string& kind, const std::string& csv, const std::string& db) {
  varnio::init_db(db);
  long before = peak_kb();
  varnio::Json result;
  if (kind == "own") {
    result = varnio::import_from_csv(db, csv, nullptr);
  } else {
    const varnio::Json plan = {
        {"date_order", "YYYY-MM-DD"},
        {"fields", {{"date", {{"column", 0}}}, {"type", {{"column", 1}}}, {"buy_in", {{"column", 2}}},
                    {"cash_out", {{"column", 3}}}, {"location", {{"column", 4}}}, {"hours", {{"column", 5}}},
                    {"big_blind", {{"column", 6}}}}}};
    result = varnio::import_csv_mapped(db, csv, plan, nullptr);
  }
  std::cout << before << ' ' << peak_kb() << ' ' << result.value("imported", -1) << std::endl;
  return 0;
}

void run(benchmark::State& state, const char* kind) {
  const std::string csv = csv_file().string();
  const double file_mb = static_cast<double>(fs::file_size(csv)) / (1 << 20);
  long before = 0, peak = 0, imported = 0;
  for (auto _ : state) {
    const fs::path db = bench_dir() / (std::string(kind) + ".db");
    for (const auto& entry : fs::directory_iterator(bench_dir()))
      if (entry.path().filename().string().rfind(db.filename().string(), 0) == 0) fs::remove(entry.path());
    const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' --measure " + kind + " '" +
                                csv + "' '" + db.string() + "'";
    FILE* child = ::popen(command.c_str(), "r");
    if (!child || std::fscanf(child, "%ld %ld %ld", &before, &peak, &imported) != 3) state.SkipWithError("no figures");
    if (child) ::pclose(child);
    if (imported != ROWS) state.SkipWithError("the import did not take every row");
  }
  state.counters["file_MB"] = file_mb;
  state.counters["before_MB"] = before / 1024.0;
  state.counters["peak_MB"] = peak / 1024.0;
  state.counters["peak_per_file_size"] = peak / 1024.0 / file_mb;
}

void BM_PeakMemoryImportFromCsv(benchmark::State& state) { run(state, "own"); }
void BM_PeakMemoryImportCsvMapped(benchmark::State& state) { run(state, "mapped"); }
BENCHMARK(BM_PeakMemoryImportFromCsv)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemoryImportCsvMapped)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--measure") == 0) return measure(argv[2], argv[3], argv[4]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(bench_dir());
  return 0;
}
