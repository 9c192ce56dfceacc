# Checks the install: installs the build into a scratch prefix, as a user would with a prefix of
# their own, and finds there exactly the files that installed.files lists (for Windows, the
# zip's, zip.files) and a program, INSTALLED, that writes exactly the heading and verdict.
#   cmake -DBUILD=DIR -DCONFIG=Release -DINSTALLED=bin/name -DOUTPUT=linux|windows
#         [-DEMULATOR=a,b,...] -P install.cmake
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

scratch_directory(prefix)
install_into("${prefix}" "${BUILD}" "${CONFIG}" --strip)
if(OUTPUT STREQUAL "windows")
    installed_files(files windows)
else()
    installed_files(files)
endif()
check_files("${prefix}" ${files})
string(REPLACE "," ";" emulator "${EMULATOR}")
check_output("${${OUTPUT}_output}" ${emulator} "${prefix}/${INSTALLED}")
message(STATUS "installed exactly ${files}; the installed program runs")
