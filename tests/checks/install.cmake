# Checks the install: installs the build into a scratch prefix, as a user
# would with a prefix of their own, and finds exactly FILES there (relative
# to the prefix) and a program that writes exactly the heading and verdict.
#   cmake -DBUILD=DIR -DCONFIG=Release -DFILES=a,b,... -DPROGRAM=bin/name
#         -DOUTPUT=linux|windows [-DEMULATOR=a,b,...] [-DHARDENED=ON] -P install.cmake
# With HARDENED, hardening-check also finds every feature in the installed,
# stripped program.
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

scratch_directory(prefix)
install_into("${prefix}" "${BUILD}" "${CONFIG}" --strip)
string(REPLACE "," ";" files "${FILES}")
check_files("${prefix}" ${files})
string(REPLACE "," ";" emulator "${EMULATOR}")
check_output("${${OUTPUT}_output}" ${emulator} "${prefix}/${PROGRAM}")
if(HARDENED)
    check_hardened("${prefix}/${PROGRAM}")
endif()
message(STATUS "installed exactly ${FILES}; the installed program runs")
