#pragma once
// One signed-in device with a pending record, against the in-process fake
// backend, for tests of sync cycles running beside writes from the page and
// beside each other (the plain suite and the ThreadSanitizer program).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_backend.hpp"
#include "tests/support/sync_devices.hpp"

namespace varnio::testing {

using fake::FakeBackend;

class SyncConcurrency : public ::testing::Test {
 protected:
  void SetUp() override {
    fb.start();
    fb.create_user("a@b.c", "pw");
    BackendConfig config = quick_config(fb);
    // A held request must outlast the database's 10-second busy time-out.
    config.rest_timeout_s = 30;
    d = std::make_unique<SyncDevice>(config);
    d->sign_in("a@b.c");
    d->add("Cash", 1, 2);  // dirty: the cycles below push it
  }
  // A server record of the account, received at `received_at` (now when empty).
  void put_row(const std::string& uuid, const std::string& updated_at, const std::string& received_at = "") {
    Json row = {{"uuid", uuid},     {"user_id", *fb.user_id("a@b.c")}, {"type", "Cash"},
                {"buy_in", 1.0},    {"cash_out", 1.0},                 {"date", "2024-01-01"},
                {"updated_at", updated_at}};
    if (!received_at.empty()) row["received_at"] = received_at;
    fb.put_row(row);
  }
  // cash_out of the server's copy of the record added in SetUp.
  double server_cash_out() {
    for (const Json& row : fb.rows())
      if (row["buy_in"] == 1.0 && row["uuid"] != "from-elsewhere") return row["cash_out"].get<double>();
    return -1;
  }
  Json add_from_page(double buy_in) {
    return d->call("add_session", {Json{{"type", "Cash"}, {"buy_in", buy_in}, {"cash_out", 0}, {"date", "2024-05-01"}}});
  }

  FakeBackend fb;
  std::unique_ptr<SyncDevice> d;
};

}  // namespace varnio::testing
