# The program's version, from project(VERSION), as a generated header that
# every program can include (varnio --version, varnio-call --version).
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.hpp.in
               ${PROJECT_BINARY_DIR}/generated/varnio_version.hpp @ONLY)
