# The C++ sources are formatted as .clang-format says.
#   cmake -DSOURCE_DIR=... -P format.cmake
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

require_program(CLANG_FORMAT clang-format clang-format)
file(GLOB sources "${SOURCE_DIR}/main.cpp" "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/tests/*.h")
if(NOT sources)
    message(FATAL_ERROR "no C++ sources found in ${SOURCE_DIR}")
endif()
run(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${sources})
list(LENGTH sources count)
message(STATUS "${count} sources, formatted")
