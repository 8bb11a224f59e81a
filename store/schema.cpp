#include "store/schema.hpp"

#include <set>
#include <vector>

#include "base/clock.hpp"

namespace varnio {

namespace {
struct AddedColumn {
  const char* name;
  const char* statement;
};

// Columns that older files may lack, appended in this order.
constexpr AddedColumn ADDED_COLUMNS[] = {
    {"hours", "ALTER TABLE sessions ADD COLUMN hours REAL"},
    {"big_blind", "ALTER TABLE sessions ADD COLUMN big_blind REAL"},
    {"field_size", "ALTER TABLE sessions ADD COLUMN field_size INTEGER"},
    {"uuid", "ALTER TABLE sessions ADD COLUMN uuid TEXT"},
    {"updated_at", "ALTER TABLE sessions ADD COLUMN updated_at TEXT"},
    {"deleted", "ALTER TABLE sessions ADD COLUMN deleted INTEGER NOT NULL DEFAULT 0"},
    {"synced_at", "ALTER TABLE sessions ADD COLUMN synced_at TEXT"},
    {"game", "ALTER TABLE sessions ADD COLUMN game TEXT"},
    {"start_time", "ALTER TABLE sessions ADD COLUMN start_time TEXT"},
    {"expenses", "ALTER TABLE sessions ADD COLUMN expenses REAL"},
    {"notes", "ALTER TABLE sessions ADD COLUMN notes TEXT"},
};
}  // namespace

void init_db(const std::string& db_file) {
  Connection conn = get_conn(db_file);
  conn.exec(
      "CREATE TABLE IF NOT EXISTS sessions ("
      "id INTEGER PRIMARY KEY AUTOINCREMENT, type TEXT NOT NULL, buy_in REAL NOT NULL, "
      "cash_out REAL NOT NULL, location TEXT, date TEXT NOT NULL, hours REAL, big_blind REAL, "
      "field_size INTEGER)");

  std::set<std::string> existing;
  {
    Statement info = conn.prepare("PRAGMA table_info(sessions)");
    while (info.step()) existing.insert(info.text(1));
  }
  for (const auto& column : ADDED_COLUMNS)
    if (!existing.count(column.name)) conn.exec(column.statement);

  std::vector<int64_t> without_uuid;
  {
    Statement ids = conn.prepare("SELECT id FROM sessions WHERE uuid IS NULL");
    while (ids.step()) without_uuid.push_back(ids.int64(0));
  }
  if (!without_uuid.empty()) {
    Statement fill = conn.prepare("UPDATE sessions SET uuid=?, updated_at=COALESCE(updated_at,?) WHERE id=?");
    for (int64_t id : without_uuid) {
      fill.reset();
      fill.bind(1, new_uuid()).bind(2, now_iso()).bind(3, id).run();
    }
  }

  conn.exec("CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT)");
  conn.exec("CREATE INDEX IF NOT EXISTS idx_sessions_uuid ON sessions(uuid)");
  conn.exec("CREATE INDEX IF NOT EXISTS idx_sessions_date ON sessions(date)");
  // The list and the chart walk the live records in date order. This index
  // holds that order with everything the chart line and the common filters
  // read, so a walk never looks rows up in the table and a stretch far down
  // the list skips the rows before it inside the index.
  conn.exec("CREATE INDEX IF NOT EXISTS idx_sessions_listed ON sessions(deleted, date, id, type, cash_out, buy_in)");
  // Covers the list of games already used (get_games reads this index alone)
  // and serves a filter by game.
  conn.exec("CREATE INDEX IF NOT EXISTS idx_sessions_game ON sessions(game, deleted)");
  conn.commit();
}

}  // namespace varnio
