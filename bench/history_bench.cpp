// What keeping the records' versions costs (store/record_versions.hpp):
//  - the page's writes (update_session, delete_session, one commit each)
//    on a 10,000-record log, beside the same writes on a copy of the file
//    whose version triggers are dropped (the program before versions);
//  - a pull's apply step writing 100,000 newer versions over the records
//    (sync/apply_record.hpp), beside the same without triggers;
//  - the size of the versions at 100,000 sessions edited three times each.
// Run: build/history_bench [records]   (default 100000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "api/api.hpp"
#include "base/clock.hpp"
#include "store/db.hpp"
#include "store/schema.hpp"
#include "store/synced_tables.hpp"
#include "sync/apply_record.hpp"
#include "sync/timestamps.hpp"

namespace fs = std::filesystem;
using namespace varnio;
using Stopwatch = std::chrono::steady_clock;

namespace {

double seconds_since(Stopwatch::time_point start) {
  return std::chrono::duration<double>(Stopwatch::now() - start).count();
}

const Json CASH = {{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 250}, {"date", "2024-05-01"}, {"location", "Aria"},
                   {"hours", 4.5}, {"big_blind", 2}, {"game", "NLH"}, {"notes", "a table of regulars, one loose player"}};

// A log of `records` sessions like the page makes them, at `file`.
void fill(const std::string& file, int64_t records) {
  fs::remove(file);
  init_db(file);
  Connection conn(file);
  Statement insert = conn.prepare(
      "INSERT INTO sessions(type,buy_in,cash_out,location,date,hours,big_blind,game,notes,uuid,updated_at,deleted)"
      " VALUES('Cash',?,?,'Aria',?,4.5,2,'NLH','a table of regulars, one loose player',?,"
      "'2024-01-01T00:00:00.000Z',0)");
  std::mt19937 rng(42);
  for (int64_t i = 0; i < records; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2015 + static_cast<int>(rng() % 10),
                  1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28));
    insert.reset();
    insert.bind(1, 100.0 + rng() % 400).bind(2, static_cast<double>(rng() % 900)).bind(3, date);
    insert.bind(4, "uuid-" + std::to_string(i)).run();
  }
  conn.commit();
}

// The copy of `file` at `copy`, without the version triggers when `versions` is off.
void copy_log(const std::string& file, const std::string& copy, bool versions) {
  fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
  if (versions) return;
  Connection conn(copy);
  for (const LocalSyncedTable* table : local_synced_tables())
    for (const char* event : {"update", "delete"})
      conn.exec(std::string("DROP TRIGGER record_versions_") + table->name + "_" + event);
}

// Seconds for `writes` page edits and `writes` page deletions.
std::pair<double, double> page_writes(const std::string& file, int writes) {
  Api api(ApiContext{file, nullptr, nullptr, nullptr, nullptr});
  Json fields = CASH;
  auto start = Stopwatch::now();
  for (int i = 1; i <= writes; ++i) {
    fields["cash_out"] = 250 + i;
    api.call("update_session", Json::array({i, fields}));
  }
  double edits = seconds_since(start);
  start = Stopwatch::now();
  for (int i = 1; i <= writes; ++i) api.call("delete_session", Json::array({i}));
  return {edits, seconds_since(start)};
}

// Seconds for applying a newer version of every record, in one transaction.
double apply_over(const std::string& file, int64_t records) {
  Connection conn(file);
  ApplyStatements statements(conn);
  int64_t conflicts = 0;
  Json record = CASH;
  record["updated_at"] = "2025-01-01T00:00:00.000Z";
  record["deleted"] = false;
  auto start = Stopwatch::now();
  for (int64_t i = 0; i < records; ++i) {
    record["uuid"] = "uuid-" + std::to_string(i);
    record["cash_out"] = 1000 + i;
    apply_record(statements, record, conflicts);
  }
  conn.commit();
  return seconds_since(start);
}

int64_t file_bytes(const std::string& file) { return static_cast<int64_t>(fs::file_size(file)); }

}  // namespace

int main(int argc, char** argv) {
  const int64_t records = argc > 1 ? std::atoll(argv[1]) : 100000;
  const fs::path base = fs::temp_directory_path() / "varnio-history-bench";
  fs::remove_all(base);
  fs::create_directories(base);
  const std::string log = (base / "log.db").string();

  // The page's writes, each its own call and commit, as the page makes them:
  // rounds of the two files in turn (the machine's load changes while it
  // runs), the median of each.
  fill(log, 10000);
  const int writes = 300, rounds = 5;
  std::vector<double> edit_ratio, delete_ratio, edit_with_s, edit_without_s;
  for (int round = 0; round < rounds; ++round) {
    copy_log(log, (base / "with.db").string(), true);
    copy_log(log, (base / "without.db").string(), false);
    auto [edit_with, delete_with] = page_writes((base / "with.db").string(), writes);
    auto [edit_without, delete_without] = page_writes((base / "without.db").string(), writes);
    edit_ratio.push_back(edit_with / edit_without);
    delete_ratio.push_back(delete_with / delete_without);
    edit_with_s.push_back(edit_with / writes * 1e3);
    edit_without_s.push_back(edit_without / writes * 1e3);
  }
  auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  std::printf("page writes, median of %d rounds of %d each: update_session %.2f ms with versions, %.2f ms without "
              "(%.2fx); delete_session %.2fx\n",
              rounds, writes, median(edit_with_s), median(edit_without_s), median(edit_ratio), median(delete_ratio));

  // A pull writing a newer version over every record: rounds of the two
  // files in turn, as above, the median of each.
  fill(log, records);
  const int apply_rounds = 3;
  std::vector<double> apply_with_s, apply_without_s, apply_ratio;
  for (int round = 0; round < apply_rounds; ++round) {
    copy_log(log, (base / "with.db").string(), true);
    copy_log(log, (base / "without.db").string(), false);
    double with = apply_over((base / "with.db").string(), records);
    double without = apply_over((base / "without.db").string(), records);
    apply_with_s.push_back(with);
    apply_without_s.push_back(without);
    apply_ratio.push_back(with / without);
  }
  std::printf("apply of %lld newer versions, median of %d rounds: %.2f s with versions, %.2f s without (%.2fx)\n",
              static_cast<long long>(records), apply_rounds, median(apply_with_s), median(apply_without_s),
              median(apply_ratio));

  // Every session edited three times (a field changed each time).
  const std::string sized = (base / "sized.db").string();
  copy_log(log, sized, true);
  {
    Connection conn(sized);
    conn.exec("VACUUM");
  }
  const int64_t before = file_bytes(sized);
  {
    Connection conn(sized);
    for (int edit = 1; edit <= 3; ++edit) {
      conn.exec("UPDATE sessions SET cash_out=cash_out+" + std::to_string(edit) + ", updated_at='2025-0" +
                std::to_string(edit) + "-01T00:00:00.000Z'");
      conn.commit();
    }
    conn.exec("VACUUM");
  }
  const int64_t after = file_bytes(sized);
  Connection conn(sized);
  Statement count = conn.prepare("SELECT count(*), sum(length(content)) FROM record_versions");
  count.step();
  std::printf("%lld sessions edited three times: file %.1f MB before, %.1f MB after (%lld versions, "
              "%.0f bytes each in the file, content %.0f bytes on average)\n",
              static_cast<long long>(records), before / 1e6, after / 1e6, static_cast<long long>(count.int64(0)),
              static_cast<double>(after - before) / static_cast<double>(count.int64(0)),
              static_cast<double>(count.int64(1)) / static_cast<double>(count.int64(0)));
  fs::remove_all(base);
  return 0;
}
