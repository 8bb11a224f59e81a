// The ledger's reads on files of 100,000 sessions (most of them in one of 8
// wallets) and 10,000 ledger entries: get_balances(null) and the balance
// series of the total and of one wallet for an 800-column chart, each beside
// get_stats on the same file and beside the sqlite3 shell running the
// statements that give the same sums (process start included, the file read
// through a memory map as the program reads it); and the reads of the
// Bankroll view as the page sends them, at 1,000 and at 100,000 sessions
// with the same ledger.
// Run: build/ledger_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "api/api.hpp"
#include "base/clock.hpp"
#include "store/db.hpp"
#include "store/schema.hpp"

namespace fs = std::filesystem;
using namespace varnio;

namespace {

constexpr int64_t SESSIONS = 100000;  // unless a benchmark says otherwise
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

// Made once per size for the whole run through the operations' own tables.
const LedgerLog& ledger_log(int64_t sessions = SESSIONS) {
  static std::map<int64_t, LedgerLog> logs;
  LedgerLog& log = logs[sessions];
  if (!log.file.empty()) return log;
  fs::path dir = fs::temp_directory_path() / ("varnio-ledger-bench-" + std::to_string(sessions));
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
  for (int64_t i = 0; i < sessions; ++i) {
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
  std::mt19937 entry_rng(11);  // the same entries whatever the number of sessions
  for (int64_t i = 0; i < ENTRIES; ++i) {
    auto& rng = entry_rng;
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

// The sqlite3 shell running `statements` on the file, output thrown away.
void shell(benchmark::State& state, const std::string& statements) {
  const LedgerLog& log = ledger_log();
  fs::path script = fs::path(log.file).parent_path() / "statements.sql";
  std::ofstream(script) << "PRAGMA mmap_size=268435456;\n" << statements;
  std::string command = "sqlite3 '" + log.file + "' < '" + script.string() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 shell failed");
}

// The wallets, the entries summed by wallet, destination and kind, and the
// sessions by wallet: what get_balances(null) adds up.
void BM_sqlite3_shell_balances(benchmark::State& state) {
  shell(state,
        "SELECT value FROM settings WHERE key='default_wallet';\n"
        "SELECT uuid, name, kind, currency, archived FROM wallets WHERE deleted=0 ORDER BY archived, lower(name), uuid;\n"
        "SELECT wallet, to_wallet, kind, TOTAL(amount) FROM ledger_entries WHERE deleted=0 GROUP BY wallet, to_wallet, kind;\n"
        "SELECT wallet, TOTAL(cash_out - buy_in), TOTAL(expenses) FROM sessions WHERE deleted=0 GROUP BY wallet;\n");
}
// The entries and the sessions by day: the total's series.
void BM_sqlite3_shell_balance_series_total(benchmark::State& state) {
  shell(state,
        "SELECT date, kind, TOTAL(amount) FROM ledger_entries WHERE deleted=0 GROUP BY date, kind;\n"
        "SELECT date, TOTAL(cash_out - buy_in) - TOTAL(expenses) FROM sessions WHERE deleted=0 GROUP BY date;\n");
}
// One wallet's entries and the sessions by day and wallet: one wallet's series.
void BM_sqlite3_shell_balance_series_wallet(benchmark::State& state) {
  const std::string wallet = "'" + ledger_log().wallets[0] + "'";
  shell(state, "SELECT date, kind, wallet=" + wallet + ", TOTAL(amount) FROM ledger_entries WHERE deleted=0 AND (wallet=" +
                   wallet + " OR to_wallet=" + wallet + ") GROUP BY date, kind, wallet=" + wallet + ";\n" +
                   "SELECT date, wallet, TOTAL(cash_out - buy_in) - TOTAL(expenses) FROM sessions WHERE deleted=0 "
                   "GROUP BY date, wallet;\n");
}

// What the Bankroll view asks for when it opens (bankroll.js), one after
// another: the wallets, the balances as of today, the total's series, the
// settings and the first page of the entries.
void open_the_bankroll_view(Api& api) {
  benchmark::DoNotOptimize(to_bridge_text(api.call("get_wallets", Json::array())));
  benchmark::DoNotOptimize(to_bridge_text(api.call("get_balances", Json::array({local_date_today()}))));
  benchmark::DoNotOptimize(to_bridge_text(api.call("get_balance_series", Json::array({nullptr, 800}))));
  benchmark::DoNotOptimize(to_bridge_text(api.call("get_settings", Json::array())));
  benchmark::DoNotOptimize(to_bridge_text(api.call("get_ledger_entries", Json::array({nullptr, 0, 50}))));
}

void BM_bankroll_view(benchmark::State& state) {
  Api api(ApiContext{ledger_log(state.range(0)).file, nullptr, nullptr, nullptr, nullptr});
  for (auto _ : state) open_the_bankroll_view(api);
}

// The same after every open a commit to the sessions (one that moves no
// figure: a session's hours, back and forth), as when the player comes back
// from logging a session: the sessions' sums kept from the open before no
// longer hold. (A statement that writes what a row already holds changes
// nothing in the file, and the sums kept stay.)
void BM_bankroll_view_after_a_commit(benchmark::State& state) {
  const std::string& file = ledger_log(state.range(0)).file;
  Api api(ApiContext{file, nullptr, nullptr, nullptr, nullptr});
  bool longer = false;
  for (auto _ : state) {
    state.PauseTiming();
    Connection conn(file);
    longer = !longer;
    conn.exec(longer ? "UPDATE sessions SET hours = 3.5 WHERE id = 1" : "UPDATE sessions SET hours = 3 WHERE id = 1");
    conn.commit();
    state.ResumeTiming();
    open_the_bankroll_view(api);
  }
}

}  // namespace

BENCHMARK(BM_get_stats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_get_balances)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_get_balance_series_total)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_get_balance_series_wallet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sqlite3_shell_balances)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sqlite3_shell_balance_series_total)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sqlite3_shell_balance_series_wallet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bankroll_view)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bankroll_view_after_a_commit)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
