#include "sync/pull_query.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>


namespace varnio {

namespace {

// A value inside a filter: in double quotes (with \ before " and \) when it
// holds a character that PostgREST reads as part of the filter's syntax.
std::string filter_value(const std::string& value) {
  if (value.find_first_of(",()\"\\") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Percent-encodes what a query value cannot carry as it is ("+" would read
// as a space, "&" would end the value).
std::string query_encoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 std::string_view("-._~(),:").find(static_cast<char>(c)) != std::string_view::npos;
    if (plain) {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

std::string pull_columns(const SyncedTable& table) {
  std::string list = "uuid,updated_at,received_at,deleted";
  for (const std::string& column : table.columns) list += "," + column;
  return list;
}

std::string pull_path(const SyncedTable& table, const std::string& since, const std::optional<PullKey>& after, int limit,
                      const std::string& columns) {
  std::string filter;
  if (!after) {
    filter = "received_at=gt." + query_encoded(since);
  } else {
    const std::string x = filter_value(after->received_at), y = filter_value(after->uuid);
    // The plain lower bound says nothing the or= does not, but it gives the
    // server's planner a range on its (user_id, received_at, uuid) index: with
    // the or= alone each page reads the account's index from its start.
    filter = "received_at=gte." + query_encoded(after->received_at) + "&or=" +
             query_encoded("(received_at.gt." + x + ",and(received_at.eq." + x + ",uuid.gt." + y + "))");
  }
  return "/" + table.server_table + "?select=" + columns + "&" + filter + "&order=received_at.asc,uuid.asc&limit=" +
         std::to_string(limit);
}

std::string records_path(const SyncedTable& table, const std::vector<std::string>& uuids) {
  std::string list;
  for (const std::string& uuid : uuids) list += (list.empty() ? "" : ",") + filter_value(uuid);
  return "/" + table.server_table + "?select=" + pull_columns(table) + "&uuid=" + query_encoded("in.(" + list + ")");
}

size_t page_value_bound(const SyncedTable& table, size_t rows) {
  size_t columns = 4 + table.columns.size();  // uuid, updated_at, received_at, deleted and the fields
  return 1 + rows * (1 + columns);
}

}  // namespace varnio
