#pragma once
// Each family of operations registers itself in the Api table.
namespace varnio {
class Api;
void register_record_operations(Api& api);
void register_settings_operations(Api& api);
void register_transfer_operations(Api& api);
void register_account_operations(Api& api);
void register_sync_operations(Api& api);
}  // namespace varnio
