# Build-time backend settings: the Supabase project this build talks to.
# They are fixed into the program through a generated header; nothing at run
# time (file, environment, option) changes them. Empty values give a build
# without a backend: every account or sync request then fails with a message.

set(VARNIO_SUPABASE_PROJECT "" CACHE STRING "Supabase project reference of the backend")
set(VARNIO_SUPABASE_URL "" CACHE STRING "Base URL of the backend: scheme and host only, e.g. https://<ref>.supabase.co")
set(VARNIO_SUPABASE_ANON_KEY "" CACHE STRING "Publishable (anon) API key of the backend project")

# Plain http is allowed only towards this machine (local development and tests).
if(NOT VARNIO_SUPABASE_URL STREQUAL "")
  set(_varnio_https "^https://[^/?#@]+$")
  set(_varnio_loopback "^http://(127\\.0\\.0\\.1|localhost|\\[::1\\])(:[0-9]+)?$")
  if(NOT VARNIO_SUPABASE_URL MATCHES "${_varnio_https}" AND NOT VARNIO_SUPABASE_URL MATCHES "${_varnio_loopback}")
    message(FATAL_ERROR
      "VARNIO_SUPABASE_URL must be https://<host> (scheme and host only, no path or trailing slash); "
      "plain http:// is accepted only for 127.0.0.1, localhost or [::1]. Got: ${VARNIO_SUPABASE_URL}")
  endif()
endif()

# Values become C++ string literals: escape backslashes and quotes.
function(_varnio_cxx_literal out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
_varnio_cxx_literal(VARNIO_BACKEND_PROJECT_LITERAL "${VARNIO_SUPABASE_PROJECT}")
_varnio_cxx_literal(VARNIO_BACKEND_URL_LITERAL "${VARNIO_SUPABASE_URL}")
_varnio_cxx_literal(VARNIO_BACKEND_ANON_KEY_LITERAL "${VARNIO_SUPABASE_ANON_KEY}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/backend_settings.hpp.in
               ${PROJECT_BINARY_DIR}/generated/backend_settings.hpp @ONLY)
