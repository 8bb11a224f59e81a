// The ledger's reads beside get_stats on one file of 100,000 sessions (most
// of them in one of 8 wallets) and 10,000 ledger entries: get_balances(null) and the balance
// series of the total and of one wallet for an 800-column chart are held to
// the cost of get_stats on the same file.
// Run: build/ledger_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "api/api.hpp"
#include "store/db.hpp"
#include "store/schema.hpp"

namespace fs = std::filesystem;
using namespace varnio;

namespace {

constexpr int64_t SESSIONS = 100000;
constexpr int64_t ENTRIES = 10000;
constexpr int WALLETS = 8;

std::string date_of(std::mt19937& rng) {
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2015 + static_cast<int>(rng() % 10),
                1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28));
  return date;
}

struct LedgerLog {
  std::string file;
  std::vector<std::string> wallets;
};

// Made once for the whole run through the operations' own tables.
const LedgerLog& ledger_log() {
  static LedgerLog log;
  if (!log.file.empty()) return log;
  fs::path dir = fs::temp_directory_path() / "varnio-ledger-bench";
  fs::remove_all(dir);
  fs::create_directories(dir);
  log.file = (dir / "varnio.db").string();
  init_db(log.file);
  Connection conn(log.file);
  std::mt19937 rng(7);
  Statement wallet = conn.prepare(
      "INSERT INTO wallets(name, kind, archived, uuid, updated_at) VALUES(?, 'online', 0, ?, '2024-01-01T00:00:00.000Z')");
  for (int i = 0; i < WALLETS; ++i) {
    log.wallets.push_back("wallet-" + std::to_string(i));
    wallet.reset();
    wallet.bind(1, "Site " + std::to_string(i)).bind(2, log.wallets.back()).run();
  }
  Statement session = conn.prepare(
      "INSERT INTO sessions(type, buy_in, cash_out, date, hours, expenses, uuid, wallet, updated_at, deleted) "
      "VALUES('Cash', ?, ?, ?, 3, ?, ?, ?, '2024-01-01T00:00:00.000Z', 0)");
  for (int64_t i = 0; i < SESSIONS; ++i) {
    double buy_in = 100 + rng() % 400;
    session.reset();
    session.bind(1, buy_in).bind(2, buy_in * (rng() % 300) / 100.0).bind(3, date_of(rng));
    if (rng() % 4 == 0) session.bind(4, 5.0 + rng() % 20);
    // Most sessions name their wallet; the rest count in the default one.
    if (rng() % 8 != 0) session.bind(6, log.wallets[rng() % WALLETS]);
    session.bind(5, "s-" + std::to_string(i)).run();
  }
  const char* kinds[] = {"deposit", "withdrawal", "transfer", "bonus", "adjustment"};
  Statement entry = conn.prepare(
      "INSERT INTO ledger_entries(kind, amount, date, wallet, to_wallet, note, uuid, updated_at, deleted) "
      "VALUES(?, ?, ?, ?, ?, ?, ?, '2024-01-01T00:00:00.000Z', 0)");
  for (int64_t i = 0; i < ENTRIES; ++i) {
    std::string kind = kinds[rng() % 5];
    size_t from = rng() % WALLETS, to = (from + 1 + rng() % (WALLETS - 1)) % WALLETS;
    entry.reset();
    entry.bind(1, kind).bind(2, kind == "adjustment" ? -10.0 : 50.0 + rng() % 500).bind(3, date_of(rng));
    entry.bind(4, log.wallets[from]);
    if (kind == "transfer") entry.bind(5, log.wallets[to]);
    if (kind == "adjustment") entry.bind(6, "correction");
    entry.bind(7, "e-" + std::to_string(i)).run();
  }
  conn.commit();
  return log;
}

void run(benchmark::State& state, const std::string& op, const Json& args) {
  Api api(ApiContext{ledger_log().file, nullptr, nullptr, nullptr, nullptr});
  for (auto _ : state) benchmark::DoNotOptimize(to_bridge_text(api.call(op, args)));
}

void BM_get_stats(benchmark::State& state) { run(state, "get_stats", Json::array({nullptr})); }
void BM_get_balances(benchmark::State& state) { run(state, "get_balances", Json::array({nullptr})); }
void BM_get_balance_series_total(benchmark::State& state) {
  run(state, "get_balance_series", Json::array({nullptr, 800}));
}
void BM_get_balance_series_wallet(benchmark::State& state) {
  run(state, "get_balance_series", Json::array({ledger_log().wallets[0], 800}));
}

}  // namespace

BENCHMARK(BM_get_stats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_get_balances)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_get_balance_series_total)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_get_balance_series_wallet)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
