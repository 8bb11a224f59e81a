#include "api/api.hpp"

#include "api/operations.hpp"
#include "base/errors.hpp"

namespace varnio {


std::string to_bridge_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

Api::Api(ApiContext context) : context_(std::move(context)) {
  register_record_operations(*this);
  register_settings_operations(*this);
  register_live_session_operations(*this);
  register_transfer_operations(*this);
  register_account_operations(*this);
  register_sync_operations(*this);
  register_report_operations(*this);
  register_ledger_operations(*this);
}

void Api::add(const std::string& name, OnFailure on_failure, std::vector<std::string> arg_names, Handler handler) {
  auto [at, added] = index_.emplace(name, table_.size());
  if (!added) throw std::logic_error("Operation registered twice: " + name);
  table_.push_back(Entry{Signature{name, on_failure, std::move(arg_names)}, std::move(handler)});
}

Json Api::call(const std::string& name, Json args) const {
  auto it = index_.find(name);
  if (it == index_.end()) throw UnknownOperation(name);
  const Entry& entry = table_[it->second];
  const OnFailure on_failure = entry.signature.on_failure;
  const size_t arg_count = entry.signature.arg_names.size();

  Json padded = args.is_array() ? std::move(args) : Json::array({std::move(args)});
  if (padded.size() > arg_count) {
    std::string message = name + " takes " + std::to_string(arg_count) + " argument" +
                          (arg_count == 1 ? "" : "s") + ", " + std::to_string(padded.size()) + " given.";
    if (on_failure == OnFailure::ErrorResult) return error_result(message);
    throw ValidationError(message);
  }
  while (padded.size() < arg_count) padded.push_back(nullptr);

  if (on_failure == OnFailure::ErrorResult) return as_result([&] { return entry.handler(padded); });
  return entry.handler(padded);
}

std::vector<std::string> Api::operation_names() const {
  std::vector<std::string> names;
  names.reserve(table_.size());
  for (const Entry& entry : table_) names.push_back(entry.signature.name);
  return names;
}

std::vector<Api::Signature> Api::signatures() const {
  std::vector<Signature> all;
  all.reserve(table_.size());
  for (const Entry& entry : table_) all.push_back(entry.signature);
  return all;
}

}  // namespace varnio
