#pragma once
// Each family of operations registers itself in the Api table.
namespace varnio {
class Api;
struct ApiContext;
void register_record_operations(Api& api);
void register_settings_operations(Api& api);
void register_live_session_operations(Api& api);
void register_transfer_operations(Api& api);
void register_account_operations(Api& api);
void register_sync_operations(Api& api);
void register_report_operations(Api& api);
void register_ledger_operations(Api& api);
void register_entry_operations(Api& api);
void register_history_operations(Api& api);
void register_rate_operations(Api& api);
void register_tax_year_operations(Api& api);
void register_deal_operations(Api& api);

// True when the local data is nobody's or the signed-in account's (or nobody
// is signed in). Throws when the owner setting cannot be read.
bool owns_local_data(const ApiContext& ctx);
}  // namespace varnio
