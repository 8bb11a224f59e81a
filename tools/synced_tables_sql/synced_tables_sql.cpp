// Writes the list of the synced tables and their fields in tie order, as the
// program describes them (synced_tables()), in the form the server's pgTAP
// tests include: they compare each table's columns and its newest guard's
// order with it. The build makes it, so that a new field or table reaches
// the server's tests without a copy of the order written by hand.
// usage: varnio-synced-tables-sql > synced_tables.sql
#include <iostream>
#include <string>

#include "sync/synced_table.hpp"

int main() {
  std::cout << "-- Made by the build (tools/synced_tables_sql) from the program's descriptions of\n"
               "-- its synced tables: each table's fields in tie order.\n"
               "create temp table synced_fields (server_table text, position int, field text) on commit drop;\n"
               "insert into synced_fields (server_table, position, field) values\n";
  std::string rows;
  for (const varnio::SyncedTable* table : varnio::synced_tables())
    for (size_t i = 0; i < table->columns.size(); ++i)
      rows += std::string(rows.empty() ? "" : ",\n") + "    ('" + table->server_table + "', " + std::to_string(i + 1) +
              ", '" + table->columns[i] + "')";
  std::cout << rows << ";\n";
  return std::cout.good() ? 0 : 1;
}
