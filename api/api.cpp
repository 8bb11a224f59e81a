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
  register_entry_operations(*this);
  register_history_operations(*this);
  register_rate_operations(*this);
  register_tax_year_operations(*this);
  register_deal_operations(*this);
}

void Api::add(const std::string& name, OnFailure on_failure, std::vector<std::string> arg_names, Handler handler) {
  auto [at, added] = index_.emplace(name, table_.size());
  if (!added) throw std::logic_error("Operation registered twice: " + name);
  table_.push_back(Entry{Signature{name, on_failure, std::move(arg_names)}, std::move(handler), nullptr});
}

void Api::add_write(const std::string& name, std::vector<std::string> arg_names, Handler handler) {
  add(name, OnFailure::ErrorResult, std::move(arg_names), [this, run = std::move(handler)](const Json& a) {
    Json result = run(a);
    context_.nudge_sync("write");
    return result;
  });
}

void Api::add_streamed(const std::string& name, std::vector<std::string> arg_names, StreamHandler handler) {
  auto [at, added] = index_.emplace(name, table_.size());
  if (!added) throw std::logic_error("Operation registered twice: " + name);
  table_.push_back(Entry{Signature{name, OnFailure::FailCall, std::move(arg_names)}, nullptr, std::move(handler)});
}

const Api::Entry& Api::entry_named(const std::string& name) const {
  auto it = index_.find(name);
  if (it == index_.end()) throw UnknownOperation(name);
  return table_[it->second];
}

std::optional<Json> Api::padded_args(const Entry& entry, Json args, Json& error_answer) {
  const size_t arg_count = entry.signature.arg_names.size();
  Json padded = args.is_array() ? std::move(args) : Json::array({std::move(args)});
  if (padded.size() > arg_count) {
    std::string message = entry.signature.name + " takes " + std::to_string(arg_count) + " argument" +
                          (arg_count == 1 ? "" : "s") + ", " + std::to_string(padded.size()) + " given.";
    if (entry.signature.on_failure == OnFailure::ErrorResult) {
      error_answer = error_result(message);
      return std::nullopt;
    }
    throw ValidationError(message);
  }
  while (padded.size() < arg_count) padded.push_back(nullptr);
  return padded;
}

Json Api::call(const std::string& name, Json args) const {
  const Entry& entry = entry_named(name);
  Json error_answer;
  std::optional<Json> padded = padded_args(entry, std::move(args), error_answer);
  if (!padded) return error_answer;
  if (entry.streamed) {
    std::string text;
    {
      JsonStream out([&text](std::string_view piece) { text.append(piece); });
      entry.streamed(*padded, out);
      out.flush();
    }
    return Json::parse(text);
  }
  if (entry.signature.on_failure == OnFailure::ErrorResult) return as_result([&] { return entry.handler(*padded); });
  return entry.handler(*padded);
}

void Api::write(const std::string& name, Json args, JsonStream& out) const {
  const Entry& entry = entry_named(name);
  if (!entry.streamed) {
    out.value(call(name, std::move(args)));
    return;
  }
  Json error_answer;
  std::optional<Json> padded = padded_args(entry, std::move(args), error_answer);
  entry.streamed(*padded, out);  // a streamed read fails by throwing, so there is no error answer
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
