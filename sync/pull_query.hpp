#pragma once
// The data API requests that read server records: the pull's pages, ordered
// by (received_at, uuid) and continued after the last key received, and the
// read of named records.
#include <optional>
#include <string>
#include <vector>

#include "sync/synced_table.hpp"

namespace varnio {

// A row's place in the pull's order, in the server's own text (received_at
// keeps its microseconds, so that "equal" and "after" mean what the server
// means).
struct PullKey {
  std::string received_at;
  std::string uuid;
};

// The columns a pull asks for: the key, the stamps and the table's synced
// fields.
std::string pull_columns(const SyncedTable& table);

// One page: `limit` rows of `columns` received after `after` (the first page:
// after `since`), in the order received_at, uuid.
//   first:  ...&received_at=gt.<since>&order=received_at.asc,uuid.asc&limit=N
//   later:  ...&or=(received_at.gt.X,and(received_at.eq.X,uuid.gt.Y))&order=...
std::string pull_path(const SyncedTable& table, const std::string& since, const std::optional<PullKey>& after, int limit,
                      const std::string& columns);

// The records of `uuids` (with pull_columns): ...&uuid=in.(a,b,...).
std::string records_path(const SyncedTable& table, const std::vector<std::string>& uuids);

// The most values a page of `rows` rows of pull_columns can hold: the list,
// and per row the object and one value a column.
size_t page_value_bound(const SyncedTable& table, size_t rows);

}  // namespace varnio
