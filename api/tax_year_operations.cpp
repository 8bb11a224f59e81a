// Bridge operations of the tax year: its settings (the large-win threshold
// and the loss rule the year summary uses) and the year's diary, which the
// PDF prints as its second part.
#include "api/api.hpp"
#include "api/operations.hpp"
#include "figures/year_diary.hpp"
#include "store/tax_year_settings.hpp"

namespace varnio {

void register_tax_year_operations(Api& api) {
  const ApiContext& ctx = api.context();
  api.add("get_tax_year_settings", Api::OnFailure::FailCall, {},
          [&ctx](const Json&) { return get_tax_year_settings(ctx.db_file); });
  api.add("set_tax_year_settings", Api::OnFailure::ErrorResult, {"settings"}, [&ctx](const Json& a) {
    set_tax_year_settings(ctx.db_file, a[0]);
    return ok_result(get_tax_year_settings(ctx.db_file));
  });
  api.add("get_year_diary", Api::OnFailure::FailCall, {"year", "filters", "offset", "limit"},
          [&ctx](const Json& a) { return get_year_diary(ctx.db_file, a[0], a[1], a[2], a[3]); });
}

}  // namespace varnio
