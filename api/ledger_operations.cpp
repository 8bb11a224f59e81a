// Bridge operations on the bankroll ledger: wallets, ledger entries, the
// default wallet of sessions without one, and the balances worked out from
// them. Reads fail the call; each write commits and then nudges sync.
#include "api/api.hpp"
#include "api/entered_amounts.hpp"
#include "api/operations.hpp"
#include "figures/balances.hpp"
#include "store/ledger.hpp"
#include "store/wallet_merge.hpp"
#include "store/wallets.hpp"

namespace varnio {

void register_ledger_operations(Api& api) {
  const ApiContext& ctx = api.context();
  using OnFailure = Api::OnFailure;

  api.add("get_wallets", OnFailure::FailCall, {}, [&ctx](const Json&) { return get_wallets(ctx.db_file); });
  api.add("get_ledger_entries", OnFailure::FailCall, {"filter", "offset", "limit"},
          [&ctx](const Json& a) { return get_ledger_entries(ctx.db_file, a[0], a[1], a[2]); });
  api.add("get_balances", OnFailure::FailCall, {"as_of"}, [&ctx](const Json& a) { return get_balances(ctx.db_file, a[0]); });
  api.add("get_balance_series", OnFailure::FailCall, {"wallet", "columns"},
          [&ctx](const Json& a) { return get_balance_series(ctx.db_file, a[0], a[1]); });

  api.add_write("add_wallet", {"fields"}, [&ctx](const Json& a) { return ok_result({{"wallet", add_wallet(ctx.db_file, a[0])}}); });
  api.add_write("update_wallet", {"uuid", "fields"}, [&ctx](const Json& a) {
    update_wallet(ctx.db_file, a[0], a[1]);
    return ok_result();
  });
  api.add_write("archive_wallet", {"uuid", "archived"}, [&ctx](const Json& a) {
    set_wallet_archived(ctx.db_file, a[0], a[1]);
    return ok_result();
  });
  api.add_write("delete_wallet", {"uuid"}, [&ctx](const Json& a) {
    delete_wallet(ctx.db_file, a[0]);
    return ok_result();
  });
  api.add_write("merge_wallets", {"from", "into"}, [&ctx](const Json& a) {
    MergedWallets merged = merge_wallets(ctx.db_file, a[0], a[1]);
    return ok_result({{"entries", merged.entries},
                      {"sessions", merged.sessions},
                      {"transfers_dropped", merged.transfers_dropped}});
  });
  // Amounts typed as "$500" or "1,240" are read as the session dialog's are.
  api.add_write("add_ledger_entry", {"fields"}, [&ctx](const Json& a) {
    return ok_result({{"entry", add_ledger_entry(ctx.db_file, with_entered_amounts(ctx.db_file, a[0]))}});
  });
  api.add_write("update_ledger_entry", {"uuid", "fields"}, [&ctx](const Json& a) {
    update_ledger_entry(ctx.db_file, a[0], with_entered_amounts(ctx.db_file, a[1]));
    return ok_result();
  });
  api.add_write("delete_ledger_entry", {"uuid"}, [&ctx](const Json& a) {
    delete_ledger_entry(ctx.db_file, a[0]);
    return ok_result();
  });
  // Local to this computer, as the hand-set bankroll is: nothing to sync.
  api.add("set_default_wallet", OnFailure::ErrorResult, {"wallet"}, [&ctx](const Json& a) {
    set_default_wallet(ctx.db_file, a[0]);
    return ok_result();
  });
}

}  // namespace varnio
