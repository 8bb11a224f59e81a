// A new device's first pull of a log of 100,000 sessions, 8 wallets and
// 10,000 ledger entries from the fake backend on loopback, beside the curl
// program fetching the very same pages (the requests the pull made, with
// their headers, one curl process for all of them). curl's time is what the
// server and the network cost; the pull's time beyond it is the client's own
// work: parsing the pages, checking and applying the records, the page
// commits. The two are run in turn, `runs` times each, into a fresh log
// every time; the medians and their ratio are printed.
// Run: build/first_pull_bench [sessions] [entries] [runs]   (default 100000 10000 5)
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "account/auth.hpp"
#include "base/clock.hpp"
#include "base/result.hpp"
#include "fake_backend.hpp"
#include "store/db.hpp"
#include "store/schema.hpp"
#include "sync/sync.hpp"

namespace fs = std::filesystem;
using namespace varnio;
using Stopwatch = std::chrono::steady_clock;

namespace {

constexpr int WALLETS = 8;

double seconds_since(Stopwatch::time_point start) {
  return std::chrono::duration<double>(Stopwatch::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

struct Device {
  std::string db_file;
  std::shared_ptr<Auth> auth;
  std::shared_ptr<Sync> sync;
  Device(const fs::path& dir, const BackendConfig& config) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    db_file = (dir / "varnio.db").string();
    init_db(db_file);
    auth = std::make_shared<Auth>(config, dir / "auth.json");
    sync = Sync::create(auth, db_file);
    auth->sign_in("bench@example.com", "pw");
  }
};

std::string date_of(std::mt19937& rng) {
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2015 + static_cast<int>(rng() % 10),
                1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28));
  return date;
}

// The uploading device's log: sessions with the fields an import fills,
// most of them in one of the wallets, and the ledger's entries.
void fill(const std::string& db_file, int64_t sessions, int64_t entries) {
  Connection conn(db_file);
  std::mt19937 rng(42);
  std::vector<std::string> wallets;
  Statement wallet = conn.prepare(
      "INSERT INTO wallets(name, kind, archived, uuid, updated_at) VALUES(?, 'online', 0, ?, ?)");
  for (int i = 0; i < WALLETS; ++i) {
    wallets.push_back(new_uuid());
    wallet.reset();
    wallet.bind(1, "Site " + std::to_string(i)).bind(2, wallets.back()).bind(3, now_iso()).run();
  }
  Statement session = conn.prepare(
      "INSERT INTO sessions(type, buy_in, cash_out, location, date, hours, big_blind, field_size, game, tags, "
      "wallet, uuid, updated_at) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)");
  const char* locations[] = {"Bellagio", "Aria", "Home game", "Online", "Casino"};
  const char* games[] = {"NLH", "PLO", "PLO5", "Stud"};
  std::string stamp;
  for (int64_t i = 0; i < sessions; ++i) {
    if (i % 1000 == 0) stamp = now_iso();  // imports write in bursts that share a stamp
    bool cash = rng() % 3 != 0;
    double buy_in = 10 + rng() % 400;
    session.reset();
    session.bind(1, cash ? "Cash" : "Tournament").bind(2, buy_in).bind(3, static_cast<double>(rng() % 900));
    session.bind(4, locations[rng() % 5]).bind(5, date_of(rng)).bind(6, cash ? 1.0 + rng() % 8 : 4.0);
    if (cash) session.bind(7, 2.0);
    else session.bind(8, static_cast<int64_t>(20 + rng() % 500));
    if (rng() % 4) session.bind(9, games[rng() % 4]);
    if (rng() % 3 == 0) session.bind(10, "good table, tilt");
    if (rng() % 8) session.bind(11, wallets[rng() % WALLETS]);
    session.bind(12, new_uuid()).bind(13, stamp).run();
  }
  const char* kinds[] = {"deposit", "withdrawal", "transfer", "bonus", "adjustment"};
  Statement entry = conn.prepare(
      "INSERT INTO ledger_entries(kind, amount, date, wallet, to_wallet, note, uuid, updated_at) "
      "VALUES(?,?,?,?,?,?,?,?)");
  for (int64_t i = 0; i < entries; ++i) {
    std::string kind = kinds[rng() % 5];
    size_t from = rng() % WALLETS, to = (from + 1 + rng() % (WALLETS - 1)) % WALLETS;
    entry.reset();
    entry.bind(1, kind).bind(2, kind == "adjustment" ? -10.0 : 50.0 + rng() % 500).bind(3, date_of(rng));
    entry.bind(4, wallets[from]);
    if (kind == "transfer") entry.bind(5, wallets[to]);
    if (kind == "adjustment") entry.bind(6, "correction");
    entry.bind(7, new_uuid()).bind(8, now_iso()).run();
  }
  conn.commit();
}

// A curl configuration that fetches every GET of `requests` with the
// headers it was sent with, into /dev/null.
std::string curl_config(const std::vector<fake::LoggedRequest>& requests, const std::string& url) {
  std::string config;
  auto quoted = [](const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out + "\"";
  };
  for (const auto& request : requests) {
    if (request.method != "GET" || request.path.rfind("/rest/v1/", 0) != 0) continue;
    if (!config.empty()) config += "next\n";
    config += "url = " + quoted(url + request.target) + "\noutput = \"/dev/null\"\nwrite-out = \"%{http_code}\\n\"\n";
    // Every header the pull sent but those curl writes itself.
    for (const auto& [name, value] : request.headers) {
      std::string lower;
      for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower == "host" || lower == "user-agent" || lower == "content-length" || lower == "connection") continue;
      if (lower == "accept-encoding") config += "compressed\n";
      else config += "header = " + quoted(name + ": " + value) + "\n";
    }
  }
  return config;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t sessions = argc > 1 ? std::atoll(argv[1]) : 100000;
  const int64_t entries = argc > 2 ? std::atoll(argv[2]) : 10000;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  fake::FakeBackend fb;
  fb.start();
  fb.create_user("bench@example.com", "pw");
  const BackendConfig config = fb.config();
  const fs::path base = fs::temp_directory_path() / "varnio-first-pull-bench";

  {
    Device uploader(base / "uploader", config);
    fill(uploader.db_file, sessions, entries);
    Json pushed = uploader.sync->run_until_done();
    if (!is_ok(pushed)) {
      std::fprintf(stderr, "the upload failed: %s\n", pushed.dump().c_str());
      return 1;
    }
  }

  std::vector<double> pull_s, curl_s;
  Json last;
  size_t gets = 0;
  const fs::path config_file = base / "pages.curl";
  for (int run = 0; run < runs; ++run) {
    fb.clear_requests();
    Device device(base / "device", config);
    auto start = Stopwatch::now();
    last = device.sync->run_until_done();
    pull_s.push_back(seconds_since(start));
    if (!is_ok(last) || last.value("pulled", int64_t{0}) < sessions + entries) {
      std::fprintf(stderr, "the pull failed: %s\n", last.dump().c_str());
      return 1;
    }
    std::vector<fake::LoggedRequest> requests = fb.requests();
    gets = 0;
    for (const auto& request : requests) gets += request.method == "GET" && request.path.rfind("/rest/v1/", 0) == 0;
    std::ofstream(config_file) << curl_config(requests, fb.url());
    const fs::path statuses = base / "statuses";
    const std::string command =
        "curl --silent --show-error -K '" + config_file.string() + "' > '" + statuses.string() + "'";
    start = Stopwatch::now();
    int curl_exit = std::system(command.c_str());
    curl_s.push_back(seconds_since(start));
    // Every page must have come whole, or curl's time says nothing.
    std::ifstream answered(statuses);
    size_t whole = 0;
    for (std::string status; std::getline(answered, status);) whole += status == "200";
    if (curl_exit != 0 || whole != gets) {
      std::fprintf(stderr, "curl fetched %zu of %zu pages\n", whole, gets);
      return 1;
    }
  }

  std::printf("first pull of %lld sessions and %lld ledger entries, %zu pages, %d runs in turn\n",
              static_cast<long long>(sessions), static_cast<long long>(entries), gets, runs);
  auto list = [](const std::vector<double>& values) {
    std::string text;
    for (double v : values) text += (text.empty() ? "" : ", ") + std::to_string(v).substr(0, 5);
    return text;
  };
  std::printf("pull: median %.3f s (%s)\n", median(pull_s), list(pull_s).c_str());
  std::printf("curl of the same pages: median %.3f s (%s)\n", median(curl_s), list(curl_s).c_str());
  std::printf("ratio: %.2f\n", median(pull_s) / median(curl_s));
  std::printf("last pull: %s\n", last.dump().c_str());
  fs::remove_all(base);
  return 0;
}
