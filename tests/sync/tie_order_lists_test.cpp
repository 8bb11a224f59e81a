// The tie order is stated once, by the synced tables' descriptions; every
// other copy of it is checked against them here: the list the server's pgTAP
// tests compare each guard with (the list the docs point to), and the fake
// backend's own lists (written out from the migrations on purpose).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_backend.hpp"
#include "sync/synced_table.hpp"
#include "tests/support/files.hpp"

namespace varnio {
namespace {

const std::string SOURCE = VARNIO_SOURCE_DIR;
constexpr const char* SERVER_LIST = "supabase/tests/data/synced_tables.sql";

// The file the pgTAP tests include (\ir data/synced_tables.sql), as the
// descriptions make it.
std::string server_list_file() {
  std::string text =
      "-- The synced tables and their fields in tie order, as the program describes them\n"
      "-- (local_synced_tables() in store/synced_tables.hpp and the tables' field rows).\n"
      "-- Made from the descriptions: tests/sync/tie_order_lists_test.cpp fails and shows\n"
      "-- this file as it must be when the two differ. Included by the pgTAP tests that\n"
      "-- compare the server's tables and guards with the program's.\n"
      "create temp table synced_fields (server_table text, position int, field text) on commit drop;\n"
      "insert into synced_fields (server_table, position, field) values\n";
  std::string rows;
  for (const SyncedTable* table : synced_tables())
    for (size_t i = 0; i < table->columns.size(); ++i)
      rows += std::string(rows.empty() ? "" : ",\n") + "    ('" + table->server_table + "', " + std::to_string(i + 1) +
              ", '" + table->columns[i] + "')";
  return text + rows + ";\n";
}

TEST(TieOrderLists, TheServersTestsCompareTheGuardsWithTheDescriptions) {
  const std::string expected = server_list_file();
  EXPECT_EQ(testing::read_bytes(SOURCE + "/" + SERVER_LIST), expected)
      << SERVER_LIST << " must hold exactly:\n" << expected;
}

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
