# Writes one manual page from its template: @PROJECT_VERSION@ becomes the
# version and @VARNIO_OPERATIONS@ the operation lines of `varnio-call --help`,
# so that the page lists the operation table itself.
# Usage: cmake -DTEMPLATE=... -DOUTPUT=... -DVERSION=... -DCALL=varnio-call -P man_page.cmake
execute_process(COMMAND ${CALL} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CALL} --help failed (${status})")
endif()
string(FIND "${help}" "\nOperations" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${CALL} --help lists no operations")
endif()
string(SUBSTRING "${help}" ${at} -1 operations)
string(REGEX REPLACE "^\nOperations[^\n]*\n" "" operations "${operations}")
string(REGEX REPLACE "\n$" "" operations "${operations}")
# roff: a backslash is written \e and a minus sign \-.
string(REPLACE "\\" "\\e" operations "${operations}")
string(REPLACE "-" "\\-" operations "${operations}")
set(PROJECT_VERSION ${VERSION})
set(VARNIO_OPERATIONS "${operations}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
