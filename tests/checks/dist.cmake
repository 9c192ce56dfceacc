# Checks of the source tarball that the dist job makes.
#   cmake -DCHECK=... -DTARBALL=FILE.tar.gz -DNAME=folder -DSOURCE_DIR=...
#         [-DGIT=git] -P dist.cmake
#   files      the tarball holds one folder, NAME, with exactly the files
#              that git tracks in the commit checked out in SOURCE_DIR
#   distcheck  the tarball, unpacked, builds, passes its tests and installs
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

if(NOT EXISTS "${TARBALL}")
    message(FATAL_ERROR "${TARBALL} was not made: build the dist target first")
endif()

if(CHECK STREQUAL "files")
    scratch_directory(directory)
    run(COMMAND "${CMAKE_COMMAND}" -E tar xf "${TARBALL}" WORKING_DIRECTORY "${directory}")
    capture(tracked COMMAND "${GIT}" -C "${SOURCE_DIR}" ls-tree -r --name-only HEAD)
    string(REGEX REPLACE "\n$" "" tracked "${tracked}")
    string(REPLACE "\n" ";" tracked "${tracked}")
    list(TRANSFORM tracked PREPEND "${NAME}/")
    check_files("${directory}" ${tracked})
    list(LENGTH tracked count)
    message(STATUS "${count} files, exactly those that git tracks")

elseif(CHECK STREQUAL "distcheck")
    scratch_directory(directory)
    run(COMMAND "${CMAKE_COMMAND}" -DTARBALL=${TARBALL} -DNAME=${NAME} -DSCRATCH=${directory}
                -P "${CMAKE_CURRENT_LIST_DIR}/../../cmake/scripts/distcheck.cmake")

else()
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
