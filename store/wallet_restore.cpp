#include "store/wallet_restore.hpp"

#include <string>
#include <vector>

#include "base/calendar.hpp"
#include "base/clock.hpp"

namespace varnio {

namespace {

struct Restore {
  int64_t id;
  std::string stamp;  // one millisecond after the tombstone's
};

std::vector<Restore> wallets_to_restore(Connection& conn) {
  std::vector<Restore> restores;
  // Deleted wallets are few, and usually there are none: this cheap look
  // spares the walk over the sessions in every sync cycle.
  Statement any = conn.prepare("SELECT 1 FROM wallets WHERE deleted=1 LIMIT 1");
  if (!any.step()) return restores;
  any.reset();
  // The tombstones' stamps in epoch milliseconds, read as edit stamps are.
  Statement named = conn.prepare(
      "SELECT id, CAST(round((julianday(updated_at) - 2440587.5) * 86400000.0) AS INTEGER) FROM wallets "
      "WHERE deleted=1 AND uuid IN ("
      "SELECT wallet FROM sessions WHERE deleted=0 AND wallet IS NOT NULL "
      "UNION SELECT wallet FROM ledger_entries WHERE deleted=0 "
      "UNION SELECT to_wallet FROM ledger_entries WHERE deleted=0 AND to_wallet IS NOT NULL) "
      "ORDER BY id");
  // (A tombstone without a stamp, which only another program could write,
  // is restored with the clock's.)
  while (named.step())
    restores.push_back({named.int64(0), named.is_null(1) ? now_iso() : iso_of_ms(named.int64(1) + 1)});
  return restores;
}

}  // namespace

int64_t restore_named_wallets(Connection& conn, const WriteTransaction& write) {
  if (wallets_to_restore(conn).empty()) return 0;
  int64_t restored = 0;
  write([&] {
    // Looked at again inside the transaction: a write may have come between.
    std::vector<Restore> restores = wallets_to_restore(conn);
    Statement restore = conn.prepare("UPDATE wallets SET deleted=0, updated_at=? WHERE id=?");
    for (const Restore& r : restores) {
      restore.reset();
      restore.bind(1, r.stamp).bind(2, r.id).run();
    }
    restored = static_cast<int64_t>(restores.size());
  });
  return restored;
}

}  // namespace varnio
