#include "store/ledger_tables.hpp"

namespace varnio {

void create_ledger_tables(Connection& conn) {
  conn.exec(
      "CREATE TABLE IF NOT EXISTS wallets (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
      "kind TEXT NOT NULL, currency TEXT, archived INTEGER NOT NULL DEFAULT 0, "
      "uuid TEXT, updated_at TEXT, deleted INTEGER NOT NULL DEFAULT 0, synced_at TEXT)");
  conn.exec(
      "CREATE TABLE IF NOT EXISTS ledger_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
      "amount REAL NOT NULL, date TEXT NOT NULL, wallet TEXT NOT NULL, to_wallet TEXT, note TEXT, "
      "uuid TEXT, updated_at TEXT, deleted INTEGER NOT NULL DEFAULT 0, synced_at TEXT)");
  conn.exec("CREATE INDEX IF NOT EXISTS idx_wallets_uuid ON wallets(uuid)");
  conn.exec("CREATE INDEX IF NOT EXISTS idx_ledger_entries_uuid ON ledger_entries(uuid)");
  // The list walks the live entries newest first; the balances sum them by wallet.
  conn.exec("CREATE INDEX IF NOT EXISTS idx_ledger_entries_listed ON ledger_entries(deleted, date, id)");
}

}  // namespace varnio
