// Peak private memory of the reads whose answers grow with the log,
// get_sessions(null) and get_stats(null), at 100,000 and 1,000,000 records,
// beside the sqlite3 shell printing the same rows as JSON. Each read runs in
// a fresh process that writes the answer to /dev/null (as varnio-call does to
// its output); this program samples the child's /proc/PID/smaps_rollup every
// millisecond and keeps the largest Private_Dirty: the memory the process
// wrote itself. Resident size would also count the database file's pages,
// which the log reads through a memory map, and mapped file pages that only
// this process touched are counted as Private_Clean, so neither is used.
//
// "whole" builds the whole answer as one JSON value and dumps it (how every
// read answered before); "streamed" writes it while it reads.
// Run: build/read_memory_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.hpp"
#include "store/db.hpp"
#include "store/schema.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path& bench_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("varnio-read-memory-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// A log of `records` player-like sessions, made once per size in one statement.
std::string log_of(int records) {
  const fs::path db = bench_dir() / ("log-" + std::to_string(records) + ".db");
  if (fs::exists(db)) return db.string();
  varnio::init_db(db.string());
  varnio::Connection conn = varnio::get_conn(db.string());
  varnio::Statement fill = conn.prepare(
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i+1<?) "
      "INSERT INTO sessions(type,buy_in,cash_out,location,date,hours,big_blind,game,notes,uuid,updated_at,deleted) "
      "SELECT CASE WHEN i%3 THEN 'Cash' ELSE 'Tournament' END, 100+i%400, (i*37)%900, "
      "CASE i%4 WHEN 0 THEN 'Bellagio' WHEN 1 THEN 'Home game' WHEN 2 THEN 'Aria' ELSE '' END, "
      "printf('%04d-%02d-%02d', 2000+i%25, 1+i%12, 1+i%28), 1+i%8, CASE WHEN i%3 THEN 2 END, "
      "CASE i%2 WHEN 0 THEN 'NLH' ELSE 'PLO' END, CASE WHEN i%10=0 THEN 'tilted late' END, "
      "lower(hex(randomblob(16))), '2026-01-01T00:00:00.000Z', 0 FROM n");
  fill.bind(1, static_cast<int64_t>(records)).run();
  conn.commit();
  return db.string();
}

// Runs `argv` to its end, its output to /dev/null; the largest Private_Dirty seen, in kB.
long peak_private_kb(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) return -1;
  posix_spawn_file_actions_destroy(&actions);
  const std::string rollup = "/proc/" + std::to_string(pid) + "/smaps_rollup";
  long peak = 0;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    std::ifstream in(rollup);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("Private_Dirty:", 0) == 0) peak = std::max(peak, std::strtol(line.c_str() + 14, nullptr, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? peak : -1;
}

// The child: one read through the program's operation table, to standard output.
int read_once(const std::string& db, const std::string& op, const std::string& mode) {
  ::setenv("VARNIO_DB", db.c_str(), 1);
  std::unique_ptr<varnio::App> app = varnio::make_app(nullptr);
  varnio::JsonStream out([](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
  if (mode == "whole")
    out.value(app->api->call(op, varnio::Json::array({nullptr})));
  else
    app->api->write(op, varnio::Json::array({nullptr}), out);
  out.flush();
  return 0;
}

void run(benchmark::State& state, const std::string& op, const std::string& mode) {
  const std::string db = log_of(static_cast<int>(state.range(0)));
  std::vector<std::string> argv;
  if (mode == "sqlite3")
    argv = {"/usr/bin/sqlite3", "-json", db,
            op == "get_sessions" ? "SELECT * FROM sessions WHERE deleted=0 ORDER BY date DESC, id DESC"
                                 : "SELECT cash_out-buy_in, date, location, cash_out, buy_in FROM sessions WHERE "
                                   "deleted=0 ORDER BY date ASC, id ASC"};
  else
    argv = {fs::read_symlink("/proc/self/exe").string(), "--read", db, op, mode};
  long peak = 0;
  for (auto _ : state) peak = peak_private_kb(argv);
  if (peak < 0) state.SkipWithError("the read failed");
  state.counters["peak_private_MB"] = peak / 1024.0;
}

#define READ_BENCH(name, op, mode)                                                   \
  void name(benchmark::State& state) { run(state, op, mode); }                       \
  BENCHMARK(name)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1)
READ_BENCH(BM_GetSessionsWhole, "get_sessions", "whole");
READ_BENCH(BM_GetSessionsStreamed, "get_sessions", "streamed");
READ_BENCH(BM_GetSessionsSqlite3Shell, "get_sessions", "sqlite3");
READ_BENCH(BM_GetStatsWhole, "get_stats", "whole");
READ_BENCH(BM_GetStatsStreamed, "get_stats", "streamed");
READ_BENCH(BM_GetStatsSqlite3Shell, "get_stats", "sqlite3");

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--read") == 0) return read_once(argv[2], argv[3], argv[4]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(bench_dir());
  return 0;
}
