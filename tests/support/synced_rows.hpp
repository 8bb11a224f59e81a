#pragma once
// Every synced table's rows on a device and on the fake backend, in one
// shape, so that tests can say "every device holds what the server holds".
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fake_backend.hpp"
#include "store/db.hpp"
#include "sync/synced_table.hpp"
#include "sync/timestamps.hpp"
#include "tests/support/sync_devices.hpp"

namespace varnio::testing {

// Every row of one synced table, tombstones included, by uuid: the synced
// fields, the stamp (to the millisecond) and the deletion mark.
inline std::map<std::string, Json> local_rows(const SyncDevice& d, const SyncedTable& table) {
  Connection conn(d.db_file);
  std::string columns;
  for (const std::string& column : table.columns) columns += column + ",";
  Statement all = conn.prepare("SELECT " + columns + "uuid,updated_at,deleted FROM " + table.local_table);
  std::map<std::string, Json> out;
  const int n = static_cast<int>(table.columns.size());
  while (all.step()) {
    Json row = Json::object();
    for (int i = 0; i < n; ++i) row[table.columns[i]] = all.json(i);
    row["updated_at"] = stamp_from_ms(ms_from_stamp(all.json(n + 1)));
    row["deleted"] = all.int64(n + 2) != 0;
    out[all.text(n)] = row;
  }
  return out;
}

// The same for the server's rows of the table (every account's).
inline std::map<std::string, Json> server_rows(const fake::FakeBackend& fb, const SyncedTable& table) {
  std::map<std::string, Json> out;
  for (const Json& stored : table.server_table == "sessions" ? fb.rows() : fb.rows(table.server_table)) {
    Json row = Json::object();
    for (const std::string& column : table.columns) row[column] = stored[column];
    row["updated_at"] = stamp_from_ms(ms_from_stamp(stored["updated_at"]));
    row["deleted"] = stored["deleted"] == true;
    out[stored["uuid"].get<std::string>()] = row;
  }
  return out;
}

// Every device holds what the server holds in every synced table, and
// nothing is pending or refused.
inline void expect_all_tables_converged(const fake::FakeBackend& fb, std::initializer_list<SyncDevice*> devices) {
  for (SyncDevice* d : devices) {
    for (const SyncedTable* table : synced_tables()) {
      SCOPED_TRACE(table->server_table);
      EXPECT_EQ(local_rows(*d, *table), server_rows(fb, *table));
    }
    EXPECT_EQ(d->pending(), 0);
    EXPECT_EQ(d->sync->status()["refused"], 0);
  }
}

}  // namespace varnio::testing
