#include "backend/backend_config.hpp"

#include "backend_settings.hpp"

namespace varnio {

BackendConfig BackendConfig::built_in() {
  BackendConfig config;
  config.project = built_in_backend::PROJECT;
  config.url = built_in_backend::URL;
  config.anon_key = built_in_backend::ANON_KEY;
  return config;
}

}  // namespace varnio
