# Every compile of the build, as compile_commands.json records it, is ISO
# C++17 and carries the hardening flags that are written down below for its
# compiler.
#   cmake -DDATABASE=compile_commands.json -DCOMPILER=c++ -P compile-commands.cmake
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

# The flags that cmake/modules/hardening.cmake puts in front of every compile, in this order,
# by the file name of the compiler that a job builds with (c++: Debian 12's GCC, as CMake finds
# it): those it promises, less what the compiler does unasked (Debian 12's GCC and Clang build
# PIE; the hardened ones in tests/compilers protect every function's stack).
set(flags_of_c++ -fstack-protector-strong -fstack-clash-protection -fcf-protection
    -Wformat -Werror=format-security)
set(flags_of_g++-hardened -fstack-clash-protection -fcf-protection
    -Wformat -Werror=format-security)
set(flags_of_clang++-hardened -fstack-clash-protection -fcf-protection
    -Wformat -Werror=format-security)

if(NOT EXISTS "${DATABASE}")
    message(FATAL_ERROR "${DATABASE} was not written: configure with "
        "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON, as every preset does, and build")
endif()
# (As UTF-8: file(STRINGS) would cut a line at a letter outside ASCII of a folder's path.)
file(STRINGS "${DATABASE}" commands REGEX "^ *\"command\": " ENCODING UTF-8)
if(NOT commands)
    message(FATAL_ERROR "${DATABASE} records no compile")
endif()
get_filename_component(compiler "${COMPILER}" NAME)
# The hardening flags, where they are written down, as one run of the command.
set(wanted -std=c++17)
if(DEFINED flags_of_${compiler})
    list(JOIN flags_of_${compiler} " " hardening)
    list(APPEND wanted "${hardening}")
endif()
foreach(command IN LISTS commands)
    foreach(flags IN LISTS wanted)
        string(FIND "${command}" " ${flags} " at)
        if(at EQUAL -1)
            message(FATAL_ERROR "compiled without ${flags}: ${command}")
        endif()
    endforeach()
endforeach()
list(LENGTH commands count)
if(NOT DEFINED flags_of_${compiler})
    skip("${count} compiles, each with -std=c++17, but the hardening flags of ${compiler} "
        "are not written down in ${CMAKE_CURRENT_LIST_FILE}")
endif()
message(STATUS "${count} compiles, each with -std=c++17 ${hardening}")
