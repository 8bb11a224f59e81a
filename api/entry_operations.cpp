// Bridge operations of the forms' amounts: how the player writes numbers
// (a setting of this computer, never synced) and what a typed amount reads
// as, so that the page can say it under the field before saving.
#include "api/api.hpp"
#include "api/entered_amounts.hpp"
#include "api/operations.hpp"

namespace varnio {

void register_entry_operations(Api& api) {
  const ApiContext& ctx = api.context();
  api.add("get_number_style", Api::OnFailure::FailCall, {}, [&ctx](const Json&) {
    return Json{{"number_style", number_style_name(entry_number_style(ctx.db_file))}};
  });
  api.add("set_number_style", Api::OnFailure::ErrorResult, {"number_style"}, [&ctx](const Json& a) {
    return ok_result({{"number_style", set_entry_number_style(ctx.db_file, a[0])}});
  });
  api.add("read_entered_amount", Api::OnFailure::FailCall, {"text"}, [&ctx](const Json& a) {
    return entered_amount_reading(a[0], entry_number_style(ctx.db_file));
  });
}

}  // namespace varnio
