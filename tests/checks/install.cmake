# Checks the install: installs the build into a scratch prefix, as a user
# would with a prefix of their own, and finds exactly FILES there (relative
# to the prefix) and a program that writes exactly the heading and verdict.
#   cmake -DBUILD=DIR -DCONFIG=Release -DFILES=a,b,... -DPROGRAM=bin/name
#         -DOUTPUT=linux|windows [-DEMULATOR=a,b,...] -P install.cmake
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

scratch_directory(prefix)
run(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --config "${CONFIG}" --prefix "${prefix}"
            --strip OUTPUT_QUIET)
string(REPLACE "," ";" files "${FILES}")
check_files("${prefix}" ${files})
string(REPLACE "," ";" emulator "${EMULATOR}")
check_output("${${OUTPUT}_output}" ${emulator} "${prefix}/${PROGRAM}")
message(STATUS "installed exactly ${FILES}; the installed program runs")
