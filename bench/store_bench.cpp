// get_stats(null), get_insights(null) and get_sessions(null) on generated logs
// of 1,000, 10,000 and 100,000 records, each beside its baseline on the same file:
//  - the eleven statistics statements run on their own (rows stepped, columns read);
//  - get_insights beside get_stats, whose cost it is held to;
//  - the sqlite3 shell's -json output of the list query;
//  - the reports' reads (a year summary, period comparisons) beside get_stats,
//    whose cost they are held to.
// Run: build/store_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

#include "api/api.hpp"
#include "store/db.hpp"
#include "store/schema.hpp"

namespace fs = std::filesystem;
using namespace varnio;

namespace {

// One database per size, generated once and kept for the whole run.
const std::string& log_of(int64_t records) {
  static std::map<int64_t, std::string> files;
  auto& file = files[records];
  if (!file.empty()) return file;
  fs::path dir = fs::temp_directory_path() / ("varnio-bench-" + std::to_string(records));
  fs::remove_all(dir);
  fs::create_directories(dir);
  file = (dir / "varnio.db").string();
  init_db(file);
  Connection conn(file);
  Statement insert = conn.prepare(
      "INSERT INTO sessions(type,buy_in,cash_out,location,date,hours,big_blind,field_size,uuid,updated_at,deleted,"
      "game,small_blind,finish_position,entries,bounties,tags) VALUES(?,?,?,?,?,?,?,?,?,?,0,?,?,?,?,?,?)");
  std::mt19937 rng(42);
  const char* locations[] = {"Bellagio", "Aria", "Home game", "Online", "", "Casino", "casino"};
  // The details of the later versions, so that the breakdowns by game and
  // stake, by tag and the tournament figures have their work to do.
  const char* games[] = {"NLH", "PLO", "PLO5", "Stud"};
  const char* tags[] = {"tilt", "good table", "deep run, tilt", "late, tired, good table"};
  for (int64_t i = 0; i < records; ++i) {
    bool cash = rng() % 3 != 0;
    double buy_in = cash ? 100 + rng() % 400 : 10 + rng() % 200;
    double cash_out = rng() % 2 ? buy_in * (rng() % 300) / 100.0 : 0;
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2015 + static_cast<int>(rng() % 10),
                  1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28));
    insert.reset();
    insert.bind(1, cash ? "Cash" : "Tournament").bind(2, buy_in).bind(3, cash_out);
    insert.bind(4, locations[rng() % 7]).bind(5, date);
    if (cash) insert.bind(6, 1 + (rng() % 80) / 10.0).bind(7, rng() % 5 ? 2.0 : 5.0);
    else insert.bind(8, static_cast<int64_t>(20 + rng() % 500));
    if (rng() % 4) insert.bind(11, games[rng() % 4]);
    if (cash) {
      insert.bind(12, 1.0);
    } else {
      insert.bind(13, static_cast<int64_t>(1 + rng() % 20));
      insert.bind(14, static_cast<int64_t>(1 + rng() % 3));
      if (cash_out > 0) insert.bind(15, cash_out / 4);
    }
    if (rng() % 3 == 0) insert.bind(16, tags[rng() % 4]);
    insert.bind(9, "uuid-" + std::to_string(i)).bind(10, "2024-01-01T00:00:00.000Z").run();
  }
  conn.commit();
  return file;
}

struct Device {
  explicit Device(const std::string& db) : api(ApiContext{db, nullptr, nullptr, nullptr, nullptr}) {}
  Api api;
};

void BM_get_stats(benchmark::State& state) {
  Device device(log_of(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(to_bridge_text(device.api.call("get_stats", Json::array({nullptr}))));
  state.SetComplexityN(state.range(0));
}

// Insights on the same file, with a bankroll set so that every figure is worked out.
void BM_get_insights(benchmark::State& state) {
  Device device(log_of(state.range(0)));
  device.api.call("set_bankroll", Json::array({5000}));
  for (auto _ : state)
    benchmark::DoNotOptimize(to_bridge_text(device.api.call("get_insights", Json::array({nullptr}))));
  state.SetComplexityN(state.range(0));
}

// The statistics statements alone: what get_stats would cost with nothing around it.
void BM_stats_sql_only(benchmark::State& state) {
  const std::string& db = log_of(state.range(0));
  const char* const statements[] = {
      "SELECT COUNT(*), SUM(cash_out-buy_in) FROM sessions WHERE deleted=0",
      "SELECT COUNT(*), SUM(cash_out-buy_in), SUM(hours) FROM sessions WHERE deleted=0 AND type='Cash'",
      "SELECT SUM((cash_out-buy_in)/big_blind)/NULLIF(SUM(hours)*25/100,0) FROM sessions WHERE deleted=0 AND "
      "type='Cash' AND big_blind IS NOT NULL AND hours IS NOT NULL",
      "SELECT COUNT(*), SUM(cash_out-buy_in), SUM(buy_in) FROM sessions WHERE deleted=0 AND type='Tournament'",
      "SELECT cash_out-buy_in, date, location, cash_out, buy_in FROM sessions WHERE deleted=0 ORDER BY date ASC, id ASC",
      "SELECT MAX(cash_out-buy_in), date, location FROM sessions WHERE deleted=0",
      "SELECT MIN(cash_out-buy_in), date, location FROM sessions WHERE deleted=0",
      "SELECT COUNT(*) FROM sessions WHERE deleted=0 AND cash_out>buy_in",
      "SELECT AVG(hours) FROM sessions WHERE deleted=0 AND type='Cash' AND hours IS NOT NULL",
      "SELECT location, COUNT(*), SUM(cash_out-buy_in), SUM(CASE WHEN cash_out>buy_in THEN 1 ELSE 0 END) FROM "
      "sessions WHERE deleted=0 AND location IS NOT NULL AND location<>'' GROUP BY location ORDER BY "
      "SUM(cash_out-buy_in) DESC",
      "SELECT DISTINCT location FROM sessions WHERE deleted=0 AND location IS NOT NULL AND location<>'' ORDER BY "
      "location",
  };
  for (auto _ : state) {
    Connection conn(db);
    for (const char* sql : statements) {
      Statement query = conn.prepare(sql);
      while (query.step())
        for (int col = 0; col < query.column_count(); ++col) benchmark::DoNotOptimize(query.json(col));
    }
  }
  state.SetComplexityN(state.range(0));
}

void BM_get_sessions(benchmark::State& state) {
  Device device(log_of(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(to_bridge_text(device.api.call("get_sessions", Json::array({nullptr}))));
  state.SetComplexityN(state.range(0));
}

// The sqlite3 shell printing the same query as JSON (process start included).
void BM_sqlite3_shell_json(benchmark::State& state) {
  const std::string& db = log_of(state.range(0));
  std::string command = "sqlite3 -json '" + db + "' \"SELECT " + SESSION_COLUMNS +
                        " FROM sessions WHERE deleted=0 ORDER BY date DESC, id DESC\" > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 shell failed");
  state.SetComplexityN(state.range(0));
}

// The page's reads. A narrow filter (about 3 % of the records: three and a half months of
// the ten years) beside no filter: the narrow one must cost less, never more.
const Json NARROW = Json{{"start_date", "2019-01-01"}, {"end_date", "2019-04-15"}};

void page_read(benchmark::State& state, const char* op, Json args) {
  Device device(log_of(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(to_bridge_text(device.api.call(op, args)));
  state.SetComplexityN(state.range(0));
}
void BM_get_figures(benchmark::State& state) { page_read(state, "get_figures", Json::array({nullptr})); }
void BM_get_figures_narrow(benchmark::State& state) { page_read(state, "get_figures", Json::array({NARROW})); }
void BM_get_stats_narrow(benchmark::State& state) { page_read(state, "get_stats", Json::array({NARROW})); }
void BM_get_chart_series(benchmark::State& state) {
  page_read(state, "get_chart_series", Json::array({nullptr, 900}));
}
void BM_get_chart_series_narrow(benchmark::State& state) {
  page_read(state, "get_chart_series", Json::array({NARROW, 900}));
}
void BM_get_sessions_page_first(benchmark::State& state) {
  page_read(state, "get_sessions_page", Json::array({nullptr, 0, 200}));
}
void BM_get_sessions_page_last(benchmark::State& state) {
  page_read(state, "get_sessions_page", Json::array({nullptr, state.range(0) - 200, 200}));
}

// The year summary of one of the ten years, and of a year in which every
// record of the log falls (the dates moved there on a copy of the file).
void BM_get_year_summary(benchmark::State& state) {
  page_read(state, "get_year_summary", Json::array({2019, nullptr}));
}
const std::string& one_year_log(int64_t records) {
  static std::map<int64_t, std::string> files;
  auto& file = files[records];
  if (!file.empty()) return file;
  fs::path copy = fs::path(log_of(records)).parent_path() / "one-year.db";
  fs::copy_file(log_of(records), copy, fs::copy_options::overwrite_existing);
  file = copy.string();
  Connection conn(file);
  conn.exec("UPDATE sessions SET date='2019'||substr(date,5)");
  conn.commit();
  return file;
}
void BM_get_year_summary_all_in_one_year(benchmark::State& state) {
  Device device(one_year_log(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(to_bridge_text(device.api.call("get_year_summary", Json::array({2019, nullptr}))));
  state.SetComplexityN(state.range(0));
}
// A year against the year before, and five years against the five before:
// together those ten years hold every record.
void BM_get_period_comparison_year(benchmark::State& state) {
  page_read(state, "get_period_comparison",
            Json::array({Json{{"start_date", "2019-01-01"}, {"end_date", "2019-12-31"}}, "previous"}));
}
void BM_get_period_comparison_whole_log(benchmark::State& state) {
  page_read(state, "get_period_comparison",
            Json::array({Json{{"start_date", "2020-01-01"}, {"end_date", "2024-12-31"}}, "previous"}));
}
// The list ordered by another column, first and last stretch, and searched.
const Json BY_PROFIT = Json{{"sort", "profit"}, {"descending", true}};
void BM_get_sessions_page_by_profit_first(benchmark::State& state) {
  page_read(state, "get_sessions_page", Json::array({nullptr, 0, 200, BY_PROFIT}));
}
void BM_get_sessions_page_by_profit_last(benchmark::State& state) {
  page_read(state, "get_sessions_page", Json::array({nullptr, state.range(0) - 200, 200, BY_PROFIT}));
}
void BM_get_sessions_page_by_profit_middle(benchmark::State& state) {
  page_read(state, "get_sessions_page", Json::array({nullptr, state.range(0) / 2, 200, BY_PROFIT}));
}
void BM_get_sessions_page_search(benchmark::State& state) {
  page_read(state, "get_sessions_page", Json::array({nullptr, 0, 200, Json{{"search", "bell"}}}));
}
void BM_get_location_figures_narrow(benchmark::State& state) {
  page_read(state, "get_location_figures", Json::array({NARROW}));
}

}  // namespace

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)
BENCHMARK(BM_get_stats) SIZES;
BENCHMARK(BM_get_insights) SIZES;
BENCHMARK(BM_stats_sql_only) SIZES;
BENCHMARK(BM_get_sessions) SIZES;
BENCHMARK(BM_sqlite3_shell_json) SIZES;
BENCHMARK(BM_get_figures) SIZES;
BENCHMARK(BM_get_figures_narrow) SIZES;
BENCHMARK(BM_get_stats_narrow) SIZES;
BENCHMARK(BM_get_chart_series) SIZES;
BENCHMARK(BM_get_chart_series_narrow) SIZES;
BENCHMARK(BM_get_sessions_page_first) SIZES;
BENCHMARK(BM_get_sessions_page_last) SIZES;
BENCHMARK(BM_get_year_summary) SIZES;
BENCHMARK(BM_get_year_summary_all_in_one_year) SIZES;
BENCHMARK(BM_get_period_comparison_year) SIZES;
BENCHMARK(BM_get_period_comparison_whole_log) SIZES;
BENCHMARK(BM_get_sessions_page_by_profit_first) SIZES;
BENCHMARK(BM_get_sessions_page_by_profit_last) SIZES;
BENCHMARK(BM_get_sessions_page_by_profit_middle) SIZES;
BENCHMARK(BM_get_sessions_page_search) SIZES;
BENCHMARK(BM_get_location_figures_narrow) SIZES;

BENCHMARK_MAIN();
