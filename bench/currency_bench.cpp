// The figures of a log in three currencies beside the same reads of a log in
// one: 100,000 sessions over ten years and 10,000 ledger entries in 3
// wallets, the one file with every amount in the player's euros, the other
// with a third of the sessions in dollars and a third in pounds, wallets in
// each of the three, and ten years of daily rates of both. get_stats,
// get_insights and get_balances of the three-currency log are held to 1.3
// times the one-currency log's.
// Run: build/currency_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "api/api.hpp"
#include "base/calendar.hpp"
#include "store/db.hpp"
#include "store/schema.hpp"

namespace fs = std::filesystem;
using namespace varnio;

namespace {

constexpr int64_t SESSIONS = 100000;
constexpr int64_t ENTRIES = 10000;
const char* const WALLET_CURRENCIES[] = {"EUR", "USD", "GBP"};

std::string date_of(std::mt19937& rng) {
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2015 + static_cast<int>(rng() % 10),
                1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28));
  return date;
}

// The same records in both files; only the currencies differ.
std::string make_log(bool three_currencies) {
  fs::path dir = fs::temp_directory_path() / (three_currencies ? "varnio-currency-bench-3" : "varnio-currency-bench-1");
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string file = (dir / "varnio.db").string();
  init_db(file);
  Connection conn(file);
  std::mt19937 rng(11);
  Statement wallet = conn.prepare(
      "INSERT INTO wallets(name, kind, currency, archived, uuid, updated_at) "
      "VALUES(?, 'online', ?, 0, ?, '2024-01-01T00:00:00.000Z')");
  for (int i = 0; i < 3; ++i) {
    wallet.reset();
    wallet.bind(1, "Site " + std::to_string(i)).bind(3, "wallet-" + std::to_string(i));
    wallet.bind(2, three_currencies ? WALLET_CURRENCIES[i] : "EUR").run();
  }
  Statement session = conn.prepare(
      "INSERT INTO sessions(type, buy_in, cash_out, location, date, hours, big_blind, expenses, uuid, wallet, currency, "
      "updated_at, deleted) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '2024-01-01T00:00:00.000Z', 0)");
  const char* locations[] = {"Bellagio", "Aria", "Home game", "Online", "", "Casino"};
  for (int64_t i = 0; i < SESSIONS; ++i) {
    bool cash = rng() % 3 != 0;
    double buy_in = cash ? 100 + rng() % 400 : 10 + rng() % 200;
    int in_wallet = static_cast<int>(rng() % 3);
    session.reset();
    session.bind(1, cash ? "Cash" : "Tournament").bind(2, buy_in).bind(3, rng() % 2 ? buy_in * (rng() % 300) / 100.0 : 0);
    session.bind(4, locations[rng() % 6]).bind(5, date_of(rng));
    if (cash) session.bind(6, 1 + (rng() % 80) / 10.0).bind(7, rng() % 5 ? 2.0 : 5.0);
    if (rng() % 4 == 0) session.bind(8, 5.0 + rng() % 20);
    session.bind(9, "s-" + std::to_string(i)).bind(10, "wallet-" + std::to_string(in_wallet));
    // The sessions of the dollar and pound wallets are in those currencies.
    if (three_currencies && in_wallet > 0) session.bind(11, WALLET_CURRENCIES[in_wallet]);
    session.run();
  }
  const char* kinds[] = {"deposit", "withdrawal", "transfer", "bonus", "adjustment"};
  Statement entry = conn.prepare(
      "INSERT INTO ledger_entries(kind, amount, date, wallet, to_wallet, received_amount, uuid, updated_at, deleted) "
      "VALUES(?, ?, ?, ?, ?, ?, ?, '2024-01-01T00:00:00.000Z', 0)");
  for (int64_t i = 0; i < ENTRIES; ++i) {
    std::string kind = kinds[rng() % 5];
    int from = static_cast<int>(rng() % 3), to = (from + 1 + static_cast<int>(rng() % 2)) % 3;
    double amount = kind == "adjustment" ? -10.0 : 50.0 + rng() % 500;
    entry.reset();
    entry.bind(1, kind).bind(2, amount).bind(3, date_of(rng)).bind(4, "wallet-" + std::to_string(from));
    if (kind == "transfer") {
      entry.bind(5, "wallet-" + std::to_string(to));
      if (three_currencies && rng() % 2) entry.bind(6, amount * 0.9);  // half say what arrived
    }
    entry.bind(7, "e-" + std::to_string(i)).run();
  }
  if (three_currencies) {
    // Ten years of daily rates of both, 2015 to 2024.
    Statement rate = conn.prepare(
        "INSERT INTO rates(date, currency, rate, uuid, updated_at, deleted) "
        "VALUES(?, ?, ?, ?, '2024-01-01T00:00:00.000Z', 0)");
    const int64_t first = days_since_epoch(2015, 1, 1), last = days_since_epoch(2024, 12, 31);
    for (int64_t day = first; day <= last; ++day) {
      CivilDate d = date_of_days(day);
      for (int c = 1; c < 3; ++c) {
        rate.reset();
        rate.bind(1, date_text(d.year, d.month, d.day)).bind(2, WALLET_CURRENCIES[c]);
        rate.bind(3, (c == 1 ? 1.1 : 0.85) + (day % 100) / 1000.0);
        rate.bind(4, "r-" + std::to_string(day) + "-" + std::to_string(c)).run();
      }
    }
  }
  conn.exec("INSERT INTO settings(key, value) VALUES('player_currency', 'EUR') "
            "ON CONFLICT(key) DO UPDATE SET value=excluded.value");
  conn.commit();
  return file;
}

const std::string& log_file(int64_t currencies) {
  static std::string one = make_log(false), three = make_log(true);
  return currencies == 3 ? three : one;
}

void run(benchmark::State& state, const std::string& op, const Json& args) {
  Api api(ApiContext{log_file(state.range(0)), nullptr, nullptr, nullptr, nullptr});
  api.call("set_bankroll", Json::array({5000}));
  for (auto _ : state) benchmark::DoNotOptimize(to_bridge_text(api.call(op, args)));
}

void BM_get_stats(benchmark::State& state) { run(state, "get_stats", Json::array({nullptr})); }
void BM_get_insights(benchmark::State& state) { run(state, "get_insights", Json::array({nullptr})); }
void BM_get_balances(benchmark::State& state) { run(state, "get_balances", Json::array({nullptr})); }

}  // namespace

// The argument is the number of currencies in the log.
BENCHMARK(BM_get_stats)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_get_insights)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_get_balances)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
