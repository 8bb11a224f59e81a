#pragma once
// Several devices of one or more accounts in one process, each with its own
// database and auth.json, all talking to one in-process fake backend.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/auth.hpp"
#include "app/app.hpp"
#include "fake_backend.hpp"
#include "store/db.hpp"
#include "store/schema.hpp"
#include "store/settings.hpp"
#include "sync/sync.hpp"
#include "tests/support/local_device.hpp"

namespace varnio::testing {

// The fake backend's settings with short time-outs, so that a test whose
// point is a time-out stays fast.
inline BackendConfig quick_config(const fake::FakeBackend& fb) {
  BackendConfig config = fb.config();
  config.auth_timeout_s = 2;
  config.rest_timeout_s = 2;
  return config;
}

// The program assembled over its own folder and `config`'s backend.
struct SyncDevice {
  TempDir dir;
  std::string db_file;
  std::unique_ptr<App> app;
  std::shared_ptr<Auth> auth;
  std::shared_ptr<Sync> sync;
  Api* api = nullptr;
  // Reasons of the nudges the operations asked for. With `real_nudges` off
  // (the default) they start no cycle, so tests decide when cycles run.
  std::vector<std::string> nudges;

  explicit SyncDevice(const BackendConfig& config, bool real_nudges = false) {
    app = assemble_app(paths_in(dir.path()), config, nullptr, [this, real_nudges](const std::string& reason) {
      nudges.push_back(reason);
      if (real_nudges) sync->nudge(reason);
    });
    db_file = app->paths.db_file;
    auth = app->auth;
    sync = app->sync;
    api = app->api.get();
  }
  ~SyncDevice() { sync->wait_for_nudges(std::chrono::seconds(30)); }

  Json call(const std::string& op, Json args = Json::array()) { return api->call(op, args); }
  void sign_in(const std::string& email, const std::string& password = "pw") {
    Json result = auth->sign_in(email, password);
    if (!result.value("ok", false)) throw std::runtime_error("sign-in failed: " + result.dump());
  }
  // Adds a record through the page's operation; returns its local id.
  int64_t add(const std::string& type, double buy_in, double cash_out, const std::string& date = "2024-05-01") {
    Json result = call("add_session", {Json{{"type", type}, {"buy_in", buy_in}, {"cash_out", cash_out}, {"date", date}}});
    if (!result.value("ok", false)) throw std::runtime_error("add failed: " + result.dump());
    Connection conn(db_file);
    Statement last = conn.prepare("SELECT MAX(id) FROM sessions");
    last.step();
    return last.int64(0);
  }

  // Every row of `sessions`, tombstones included, by uuid: the synced
  // columns, updated_at and deleted (what must agree across devices).
  std::map<std::string, Json> records() const {
    Connection conn(db_file);
    std::string columns;
    for (const char* column : SYNC_COLUMNS) columns += std::string(column) + ",";
    Statement all = conn.prepare("SELECT " + columns + "uuid,updated_at,deleted,synced_at FROM sessions");
    std::map<std::string, Json> out;
    while (all.step()) {
      Json row = Json::object();
      const int n = static_cast<int>(SYNC_COLUMNS.size());
      for (int i = 0; i < n; ++i) row[SYNC_COLUMNS[i]] = all.json(i);
      row["updated_at"] = all.json(n + 1);
      row["deleted"] = all.int64(n + 2);
      out[all.text(n)] = row;
    }
    return out;
  }
  std::optional<std::string> setting(const std::string& key) const {
    Connection conn(db_file);
    return read_setting(conn, key);
  }
  void exec(const std::string& sql) const {
    Connection conn(db_file);
    conn.exec(sql);
    conn.commit();
  }
  int64_t pending() { return sync->status()["pending"].get<int64_t>(); }
};

// A test with one account ("a@b.c", password "pw") on a fake backend of its
// own, and the calls most sync tests make: a signed-in device, a cycle that
// must succeed, an operation that must answer ok.
class OneAccountSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fb.start();
    fb.create_user("a@b.c", "pw");
  }
  std::unique_ptr<SyncDevice> device() {
    auto d = std::make_unique<SyncDevice>(quick_config(fb));
    d->sign_in("a@b.c");
    return d;
  }
  static Json run_ok(SyncDevice& d) {
    Json result = d.sync->run();
    EXPECT_EQ(result["ok"], true) << result.dump();
    return result;
  }
  static Json ok(SyncDevice& d, const std::string& op, Json args) {
    Json result = d.call(op, std::move(args));
    EXPECT_EQ(result["ok"], true) << op << ": " << result.dump();
    return result;
  }
  fake::FakeBackend fb;
};

}  // namespace varnio::testing
