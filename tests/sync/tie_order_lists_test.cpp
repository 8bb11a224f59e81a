// The tie order is stated once, by the synced tables' descriptions. The
// server's pgTAP tests compare each guard with a list the build makes from
// them (tools/synced_tables_sql); the fake backend keeps lists of its own,
// written out from the migrations on purpose, and they are checked here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_backend.hpp"
#include "sync/synced_table.hpp"

namespace varnio {
namespace {

TEST(TieOrderLists, TheFakeBackendsOwnListsAgreeWithTheDescriptions) {
  const std::vector<fake::ServerTable> fake_tables = fake::server_tables();
  ASSERT_EQ(fake_tables.size(), synced_tables().size());
  for (size_t i = 0; i < fake_tables.size(); ++i) {
    const SyncedTable& table = *synced_tables()[i];
    const fake::ServerTable& served = fake_tables[i];
    EXPECT_EQ(served.name, table.server_table);
    EXPECT_EQ(served.tie_fields, table.columns) << table.server_table;
    // The server's columns beside its bookkeeping are the synced fields, in order.
    std::vector<std::string> fields;
    for (const std::string& column : served.columns)
      if (column != "uuid" && column != "user_id" && column != "updated_at" && column != "deleted" &&
          column != "received_at")
        fields.push_back(column);
    EXPECT_EQ(fields, table.columns) << table.server_table;
  }
}

}  // namespace
}  // namespace varnio
