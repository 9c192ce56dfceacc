# Every compile of the build, as compile_commands.json records it, is ISO
# C++17 and carries the hardening flags.
#   cmake -DDATABASE=compile_commands.json -DFLAGS=a,b,... -P compile-commands.cmake
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

if(NOT EXISTS "${DATABASE}")
    message(FATAL_ERROR "${DATABASE} was not written: build first")
endif()
file(STRINGS "${DATABASE}" commands REGEX "^ *\"command\": ")
if(NOT commands)
    message(FATAL_ERROR "${DATABASE} records no compile")
endif()
string(REPLACE "," ";" flags "${FLAGS}")
foreach(command IN LISTS commands)
    foreach(flag IN ITEMS -std=c++17 ${flags})
        string(FIND "${command}" " ${flag} " at)
        if(at EQUAL -1)
            message(FATAL_ERROR "compiled without ${flag}: ${command}")
        endif()
    endforeach()
endforeach()
list(LENGTH commands count)
message(STATUS "${count} compiles, each with -std=c++17 ${flags}")
