// The ledger's CSV import beside the sessions' own-layout CSV import, row for
// row: 20,000 ledger rows (the ledger export's layout: deposits, withdrawals,
// transfers, bonuses and adjustments over 8 wallets, some notes) against
// 20,000 session rows (the sessions' export layout, each naming one of 8
// wallets). Both run as the bridge runs them (read the file, safety copy,
// check every row, find or make the wallets, one commit) into a fresh log
// made by init_db in every iteration (not timed).
// Run: build/ledger_import_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "store/schema.hpp"
#include "transfer/import_csv.hpp"
#include "transfer/ledger_csv.hpp"

namespace {

namespace fs = std::filesystem;
constexpr int ROWS = 20000;
const char* const WALLETS[] = {"PokerStars", "GGPoker", "Cash box", "Bellagio cage",
                               "Aria cage",  "Home game", "Party",  "Old site"};
constexpr int WALLET_COUNT = 8;

const fs::path& bench_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("varnio-ledger-import-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

std::string date_of(int i) {
  int day = i % 28 + 1, month = i / 28 % 12 + 1, year = 2000 + i / 336 % 25;
  return std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month) + (day < 10 ? "-0" : "-") +
         std::to_string(day);
}

// The sessions' export layout, with the wallet column last.
const fs::path& sessions_file() {
  static const fs::path path = [] {
    fs::path p = bench_dir() / "sessions.csv";
    std::ofstream out(p, std::ios::binary);
    out << "\xEF\xBB\xBF" << "date,type,buy_in,cash_out,location,hours,big_blind,field_size,wallet\r\n";
    for (int i = 0; i < ROWS; ++i) {
      bool cash = i % 3 != 0;
      out << date_of(i) << ',' << (cash ? "Cash" : "Tournament") << ',' << (50 + i % 400) << '.' << (i % 100) << ','
          << (i * 37 % 900) << ".25," << (i % 5 == 0 ? "\"Casino, Room " + std::to_string(i % 17) + "\"" : "Home")
          << ',' << (cash ? std::to_string(1 + i % 9) + ".5" : "") << ',' << (cash ? "2" : "") << ','
          << (cash ? "" : std::to_string(10 + i % 500)) << ',' << WALLETS[i % WALLET_COUNT] << "\r\n";
    }
    return p;
  }();
  return path;
}

// The ledger export's layout: every kind, transfers between the wallets.
const fs::path& ledger_file() {
  static const fs::path path = [] {
    fs::path p = bench_dir() / "ledger.csv";
    std::ofstream out(p, std::ios::binary);
    out << "\xEF\xBB\xBF" << "date,kind,amount,wallet,wallet_kind,to_wallet,to_wallet_kind,note\r\n";
    const char* kinds[] = {"deposit", "withdrawal", "transfer", "bonus", "adjustment"};
    for (int i = 0; i < ROWS; ++i) {
      const std::string kind = kinds[i % 5];
      const int from = i % WALLET_COUNT, to = (i + 3) % WALLET_COUNT;
      const char* wallet_kind = from < 2 ? "online" : "cash";
      out << date_of(i) << ',' << kind << ',' << (kind == "adjustment" && i % 2 ? "-" : "") << (10 + i % 900) << '.'
          << (i % 100) << ',' << WALLETS[from] << ',' << wallet_kind << ',';
      if (kind == "transfer") out << WALLETS[to] << ',' << (to < 2 ? "online" : "cash");
      else out << ',';
      out << ',' << (kind == "adjustment" ? "\"Recount, table " + std::to_string(i % 30) + "\"" : i % 7 ? "" : "rakeback")
          << "\r\n";
    }
    return p;
  }();
  return path;
}

std::string fresh_db(const char* name) {
  fs::path db = bench_dir() / name;
  for (const auto& entry : fs::directory_iterator(bench_dir()))
    if (entry.path().filename().string().rfind(name, 0) == 0) fs::remove(entry.path());
  varnio::init_db(db.string());
  return db.string();
}

void BM_ImportSessionsCsv20k(benchmark::State& state) {
  const std::string csv = sessions_file().string();
  for (auto _ : state) {
    state.PauseTiming();
    std::string db = fresh_db("sessions.db");
    state.ResumeTiming();
    varnio::Json result = varnio::import_from_csv(db, csv, nullptr);
    if (result["imported"] != ROWS || result["wallets_created"] != WALLET_COUNT)
      state.SkipWithError(("import failed: " + result.dump()).c_str());
  }
  state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_ImportSessionsCsv20k)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ImportLedgerCsv20k(benchmark::State& state) {
  const std::string csv = ledger_file().string();
  for (auto _ : state) {
    state.PauseTiming();
    std::string db = fresh_db("ledger.db");
    state.ResumeTiming();
    varnio::Json result = varnio::import_ledger_csv(db, csv);
    if (result["imported"] != ROWS || result["wallets_created"] != WALLET_COUNT)
      state.SkipWithError(("import failed: " + result.dump()).c_str());
  }
  state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_ImportLedgerCsv20k)->Unit(benchmark::kMillisecond)->Iterations(10);

// The ledger file imported again into a log that holds it: every row is
// looked up, found and confirmed, and none is stored.
void BM_ImportLedgerCsv20kAgain(benchmark::State& state) {
  const std::string csv = ledger_file().string();
  const fs::path holding = bench_dir() / "holding.db";
  varnio::init_db(holding.string());
  varnio::import_ledger_csv(holding.string(), csv);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string db = (bench_dir() / "again.db").string();
    fs::copy_file(holding, db, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    varnio::Json result = varnio::import_ledger_csv(db, csv);
    if (result["imported"] != 0 || result["duplicates"] != ROWS)
      state.SkipWithError(("import failed: " + result.dump()).c_str());
  }
  state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_ImportLedgerCsv20kAgain)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(bench_dir());
  return 0;
}
