#pragma once
// A wallet that live money names is never left deleted. One device may
// delete a wallet it sees unused while another, offline, books an entry or
// plays a session in it; once both have synced, the entry and the session
// are live and the wallet is a tombstone. Its money would show as
// unassigned and nobody could put it back, so the wallet is restored.
#include <cstdint>
#include <functional>

#include "store/db.hpp"

namespace varnio {

// Runs the work it is given in one write transaction and commits it (the
// sync cycle passes its claim's write).
using WriteTransaction = std::function<void(const std::function<void()>& work)>;

// Brings back every deleted wallet that a live ledger entry (as its wallet
// or a transfer's destination) or a live session names. It looks first,
// without a transaction, and calls `write` only when there is a wallet to
// bring back. The restored version is the tombstone's fields, live, stamped
// one millisecond after the tombstone: every device that restores the same
// tombstone writes the same version, so the devices agree without a
// conflict, and the restore beats the deletion everywhere. It is a write
// like any other and goes to the server with the next push of the wallets.
// Answers how many wallets it brought back.
int64_t restore_named_wallets(Connection& conn, const WriteTransaction& write);

}  // namespace varnio
