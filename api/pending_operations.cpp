// Operation families that are not built yet register nothing.
#include "api/operations.hpp"

namespace varnio {
void register_sync_operations(Api&) {}
}  // namespace varnio
