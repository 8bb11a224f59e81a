#pragma once
// A sync cycle's hold on the local log across its short transactions.
//
// A cycle never makes a network request inside a transaction: it writes in
// short ones of its own (one per pulled page, one per accepted push batch,
// one for the bookkeeping), and between them anything else may write. A save
// from the page is harmless there (last-write-wins and the push's stamp check
// deal with it). A wipe or another program's cycle on the same file is not:
// a watermark written after a wipe would skip, for good, the records the wipe
// removed, and a pull applied after a reset would mix two logs.
//
// So a cycle opens with a claim: one immediate transaction that checks the
// owner guard and writes a stamp of this cycle's own (the `sync_cycle`
// setting). Every later write of the cycle begins an immediate transaction,
// checks that the stamp is still there, and only then writes. A wipe deletes
// every setting and another cycle writes its own stamp, so after either this
// cycle stops before its next write, and never writes its watermark. Check
// and write share one transaction, so nothing can come between them.
//
// Every write of the account's records (pulled or marked as pushed) also
// records the account as the log's owner, in the same transaction: from the
// first such write the log holds that account's data, even when the cycle
// fails later, and the owner guard must refuse another account from then on.
//
// A record version that a cycle's write replaces is kept with the reason
// "synced" (store/record_versions.hpp).
//
// Within this program the wipe and the server deletions go further and hold
// cycles off altogether (Sync::with_cycles_held); the stamp covers what that
// lock cannot see, such as varnio-call run on the same file.
#include <optional>
#include <string>
#include <utility>

#include "store/db.hpp"

namespace varnio {

class CycleClaim {
 public:
  // Claims the log at `conn` for a cycle of `user_id`, in one transaction;
  // nullopt, with nothing written, when the log belongs to another account.
  static std::optional<CycleClaim> open(Connection& conn, const std::string& user_id);

  // Runs `work` in one short write transaction of this cycle and commits it,
  // with the account recorded as the owner. Throws, with nothing written, when
  // the claim was lost (a wipe or another cycle came between); `work`'s
  // exception rolls the transaction back and goes on to the caller.
  template <typename Work>
  void write(Work&& work) {
    begin();
    try {
      work();
      finish();
    } catch (...) {
      abandon();
      throw;
    }
  }

 private:
  void begin();
  CycleClaim(Connection& conn, std::string user_id, std::string stamp)
      : conn_(&conn), user_id_(std::move(user_id)), stamp_(std::move(stamp)) {}
  void finish();
  void abandon() noexcept;

  Connection* conn_;
  std::string user_id_;
  std::string stamp_;
};

}  // namespace varnio
