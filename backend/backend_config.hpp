#pragma once
// Which backend project the program talks to, and how patiently.
#include <cstddef>
#include <string>

namespace varnio {

struct BackendConfig {
  std::string project;   // project reference; the sync bookkeeping records it
  std::string url;       // scheme and host only, no trailing slash
  std::string anon_key;  // publishable key, sent with every request
  // A PEM file of trusted certificates used instead of the system store.
  // Empty in the program; tests name the certificate of their own server.
  std::string ca_file;
  // Seconds allowed for connecting and for each wait for data (not for the
  // whole exchange). Tests shorten them; the program keeps these values.
  long auth_timeout_s = 20;
  long rest_timeout_s = 30;
  // The most bytes one data API answer may hold once decoded. Tests lower it
  // to meet the cap with small records.
  size_t max_answer_bytes = 64u << 20;

  // The project this build was configured for (cmake -DVARNIO_SUPABASE_*).
  static BackendConfig built_in();
};

}  // namespace varnio
