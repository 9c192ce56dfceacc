# Checks the install: installs the build into a scratch prefix, as a user
# would with a prefix of their own, and finds exactly FILES there (relative
# to the prefix) and a program that writes exactly the heading and verdict.
#   cmake -DBUILD=DIR -DCONFIG=Release -DFILES=a,b,... -DPROGRAM=bin/name
#         -DOUTPUT=linux|windows [-DEMULATOR=a,b,...] [-DHARDENED=ON] -P install.cmake
# With HARDENED, hardening-check also finds every feature in the installed,
# stripped program.
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

scratch_directory(prefix)
# The install writes down what it installed in the build folder, where the
# record of the builder's own install, which uninstalling reads, must stay.
set(manifest "${BUILD}/install_manifest.txt")
if(EXISTS "${manifest}")
    file(READ "${manifest}" builders_manifest)
endif()
run(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --config "${CONFIG}" --prefix "${prefix}"
            --strip OUTPUT_QUIET)
if(DEFINED builders_manifest)
    file(WRITE "${manifest}" "${builders_manifest}")
else()
    file(REMOVE "${manifest}")
endif()
string(REPLACE "," ";" files "${FILES}")
check_files("${prefix}" ${files})
string(REPLACE "," ";" emulator "${EMULATOR}")
check_output("${${OUTPUT}_output}" ${emulator} "${prefix}/${PROGRAM}")
if(HARDENED)
    require_program(HARDENING_CHECK hardening-check devscripts)
    # Debian 12's start files carry no IBT note, so the link drops the one
    # that -fcf-protection gives the program's own object.
    run(COMMAND "${HARDENING_CHECK}" --nocfprotection "${prefix}/${PROGRAM}")
endif()
message(STATUS "installed exactly ${FILES}; the installed program runs")
