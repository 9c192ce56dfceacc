# Builds main.cpp by hand in a scratch folder, with the one compiler command that -DDOCUMENT
# (README.md, or HACKING.md for MinGW) gives, a line or a `quote` that begins with -DCOMPILER,
# and runs the program it makes; a Windows one (-DOBJDUMP) must need no DLL beyond Windows' own.
#   cmake -DSOURCE_DIR=... -DDOCUMENT=README.md -DCOMPILER=c++ -DOUTPUT=linux|windows
#         [-DEMULATOR=a,b,...] [-DOBJDUMP=...] -P by-hand.cmake
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

string(REGEX REPLACE "([+.])" "\\\\\\1" compiler "${COMPILER}")
file(READ "${SOURCE_DIR}/${DOCUMENT}" text)
string(REGEX MATCHALL "(^|\n|`)${compiler} [^`\n]*" given "${text}")
list(LENGTH given count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "${DOCUMENT} gives ${count} commands that begin with \"${COMPILER} \", "
        "not one")
endif()
string(REGEX REPLACE "^[\n`]" "" given "${given}")
separate_arguments(command UNIX_COMMAND "${given}")
scratch_directory(directory)
file(COPY "${SOURCE_DIR}/main.cpp" DESTINATION "${directory}")
run(COMMAND ${command} WORKING_DIRECTORY "${directory}")
file(GLOB made "${directory}/szemelyi_szamok*")
if(NOT made)
    message(FATAL_ERROR "`${given}` made no program")
endif()
string(REPLACE "," ";" emulator "${EMULATOR}")
check_output("${${OUTPUT}_output}" ${emulator} "${made}")
if(OBJDUMP MATCHES "mingw")
    run(COMMAND "${CMAKE_COMMAND}" -DOBJDUMP=${OBJDUMP} -DPROGRAM=${made}
        -P "${CMAKE_CURRENT_LIST_DIR}/windows_program.cmake")
endif()
message(STATUS "`${given}` builds the program, which writes the heading and the verdict")
