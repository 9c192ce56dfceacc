# Runs the program under valgrind's memcheck: no error, no leak.
#   cmake -DPROGRAM=... -P memcheck.cmake
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

require_program(VALGRIND valgrind valgrind)
check_output("${linux_output}" "${VALGRIND}" --quiet --error-exitcode=99 --leak-check=full
    "${PROGRAM}")
