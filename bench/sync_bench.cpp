// First sync of a 100,000-record log against the fake backend on loopback:
// device A uploads it (500 batches of 200), then device B downloads it
// (200 pages of 500, and one empty page). Each direction is timed as a whole
// cycle and beside the bare requests of the same cycle (the same batches sent
// again, the same pages fetched again, answers parsed but not applied), so
// the difference is what the client does around them: reading and building
// the records, applying and marking them in SQLite.
// Run: build/sync_bench [records]   (default 100000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "account/auth.hpp"
#include "backend/service_requests.hpp"
#include "base/clock.hpp"
#include "base/result.hpp"
#include "sync/apply_record.hpp"
#include "fake_backend.hpp"
#include "store/db.hpp"
#include "store/schema.hpp"
#include "sync/sync.hpp"

namespace fs = std::filesystem;
using namespace varnio;
using Stopwatch = std::chrono::steady_clock;  // times the steps

namespace {

double seconds_since(Stopwatch::time_point start) {
  return std::chrono::duration<double>(Stopwatch::now() - start).count();
}

struct Device {
  fs::path dir;
  std::string db_file;
  std::shared_ptr<Auth> auth;
  std::shared_ptr<Sync> sync;
  Device(const fs::path& folder, const BackendConfig& config) : dir(folder) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    db_file = (dir / "varnio.db").string();
    init_db(db_file);
    auth = std::make_shared<Auth>(config, dir / "auth.json");
    sync = Sync::create(auth, db_file);
    auth->sign_in("bench@example.com", "pw");
  }
};

// A log like one built by imports: records in bursts that share a time stamp.
void fill(const std::string& db_file, int64_t records) {
  Connection conn(db_file);
  Statement insert = conn.prepare(
      "INSERT INTO sessions(type,buy_in,cash_out,location,date,hours,big_blind,field_size,uuid,updated_at)"
      " VALUES(?,?,?,?,?,?,?,?,?,?)");
  std::mt19937 rng(42);
  std::string stamp;
  for (int64_t i = 0; i < records; ++i) {
    if (i % 1000 == 0) stamp = now_iso();
    bool cash = rng() % 3 != 0;
    insert.reset();
    insert.bind(1, cash ? "Cash" : "Tournament")
        .bind(2, static_cast<double>(10 + rng() % 400))
        .bind(3, static_cast<double>(rng() % 900))
        .bind(4, "Casino")
        .bind(5, "2024-05-01")
        .bind(6, cash ? 1.0 + rng() % 8 : 4.0)
        .bind(7, cash ? 2.0 : 0.0)
        .bind(8, cash ? static_cast<int64_t>(0) : static_cast<int64_t>(20 + rng() % 500))
        .bind(9, new_uuid())
        .bind(10, stamp)
        .run();
  }
  conn.commit();
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t records = argc > 1 ? std::atoll(argv[1]) : 100000;
  fake::FakeBackend fb;
  fb.start();
  fb.create_user("bench@example.com", "pw");
  BackendConfig config = fb.config();
  fs::path base = fs::temp_directory_path() / "varnio-sync-bench";

  Device a(base / "a", config);
  fill(a.db_file, records);

  auto start = Stopwatch::now();
  Json pushed = a.sync->run();
  double push_s = seconds_since(start);
  if (!is_ok(pushed)) {
    std::fprintf(stderr, "push cycle failed: %s\n", pushed.dump().c_str());
    return 1;
  }
  auto pushes = fb.requests_to("/rest/v1/sessions");

  // The same batches once more, bare: upserts of unchanged values.
  std::string token = *a.auth->access_token();
  start = Stopwatch::now();
  for (const auto& request : pushes) {
    if (request.method != "POST") continue;
    rest_request(config, "POST", "/sessions?on_conflict=uuid", token, Json::parse(request.body),
          {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
  }
  double post_only_s = seconds_since(start);
  fb.clear_requests();

  Device b(base / "b", config);
  start = Stopwatch::now();
  Json pulled = b.sync->run();
  double pull_s = seconds_since(start);
  if (!is_ok(pulled)) {
    std::fprintf(stderr, "pull cycle failed: %s\n", pulled.dump().c_str());
    return 1;
  }
  auto pulls = fb.requests_to("/rest/v1/sessions");

  std::string token_b = *b.auth->access_token();
  start = Stopwatch::now();
  size_t fetched = 0;
  std::vector<Json> pages;
  for (const auto& request : pulls) {
    if (request.method != "GET") continue;
    pages.push_back(rest_request(config, "GET", request.target.substr(std::string("/rest/v1").size()), token_b));
    fetched += pages.back().size();
  }
  double get_only_s = seconds_since(start);

  // The client's own part of the pull, without the network: the same pages
  // applied into a fresh log, once in one transaction and once in one
  // transaction per page, as the cycle does it. The difference is the price
  // of the page commits. The statements are prepared once per log, as the
  // pull prepares them once per pull.
  auto apply_pages = [&](const fs::path& folder, bool commit_each_page) {
    Device c(folder, config);
    auto begun = Stopwatch::now();
    Connection conn(c.db_file);
    ApplyStatements statements(conn);
    int64_t conflicts = 0;
    for (const Json& page : pages) {
      for (const Json& record : page) apply_record(statements, record, conflicts);
      if (commit_each_page) conn.commit();
    }
    conn.commit();
    return seconds_since(begun);
  };
  double apply_only_s = apply_pages(base / "c", false);
  double apply_paged_s = apply_pages(base / "d", true);

  int64_t batches = 0;
  for (const auto& request : pushes) batches += request.method == "POST";
  std::printf("records: %lld\n", static_cast<long long>(records));
  std::printf("push: %lld batches, cycle %.2f s (%.0f records/s); bare requests %.2f s; client share %.2f s\n",
              static_cast<long long>(batches), push_s, records / push_s, post_only_s, push_s - post_only_s);
  std::printf("pull: %zu requests, cycle %.2f s (%.0f records/s); bare requests %.2f s (%zu records); client share %.2f s\n",
              pulls.size(), pull_s, records / pull_s, get_only_s, fetched, pull_s - get_only_s);
  std::printf("pull, client only: %zu records applied in %.2f s in one transaction, %.2f s in one per page\n",
              fetched, apply_only_s, apply_paged_s);
  std::printf("push result: %s\npull result: %s\n", pushed.dump().c_str(), pulled.dump().c_str());
  fs::remove_all(base);
  return 0;
}
