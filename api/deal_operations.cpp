// Bridge operations on staking: the deals and their entries (money paid or
// received with the other person). A session's pieces of deals are written
// with the session itself (add_session, update_session: the `pieces`
// member). Reads fail the call; each write commits and then nudges sync.
#include "api/api.hpp"
#include "api/entered_amounts.hpp"
#include "api/operations.hpp"
#include "store/deals.hpp"

namespace varnio {

void register_deal_operations(Api& api) {
  const ApiContext& ctx = api.context();
  using OnFailure = Api::OnFailure;

  api.add("get_deals", OnFailure::FailCall, {}, [&ctx](const Json&) { return get_deals(ctx.db_file); });
  api.add("get_deal_entries", OnFailure::FailCall, {"deal", "offset", "limit"},
          [&ctx](const Json& a) { return get_deal_entries(ctx.db_file, a[0], a[1], a[2]); });

  api.add_write("add_deal", {"fields"}, [&ctx](const Json& a) { return ok_result({{"deal", add_deal(ctx.db_file, a[0])}}); });
  api.add_write("update_deal", {"uuid", "fields"}, [&ctx](const Json& a) {
    update_deal(ctx.db_file, a[0], a[1]);
    return ok_result();
  });
  api.add_write("delete_deal", {"uuid"}, [&ctx](const Json& a) {
    delete_deal(ctx.db_file, a[0]);
    return ok_result();
  });
  // Amounts typed as "$500" or "1,240" are read as the session dialog's are.
  api.add_write("add_deal_entry", {"fields"}, [&ctx](const Json& a) {
    return ok_result({{"entry", add_deal_entry(ctx.db_file, with_entered_amounts(ctx.db_file, a[0]))}});
  });
  api.add_write("update_deal_entry", {"uuid", "fields"}, [&ctx](const Json& a) {
    update_deal_entry(ctx.db_file, a[0], with_entered_amounts(ctx.db_file, a[1]));
    return ok_result();
  });
  api.add_write("delete_deal_entry", {"uuid"}, [&ctx](const Json& a) {
    delete_deal_entry(ctx.db_file, a[0]);
    return ok_result();
  });
}

}  // namespace varnio
