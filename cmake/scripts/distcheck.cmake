# Unpacks the source tarball in a scratch folder, builds and tests it as the
# README says, installs it under a scratch prefix and runs what it installed.
# Run as: cmake -DTARBALL=... -DNAME=... -DSCRATCH=... -P distcheck.cmake
cmake_minimum_required(VERSION 3.25) # cmake --workflow

function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${source}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "distcheck: `${command}` failed in ${source}")
    endif()
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
# Touched, so that no file is newer than the clock: the members carry the
# release time, which may be later today than the clock says.
file(ARCHIVE_EXTRACT INPUT "${TARBALL}" DESTINATION "${SCRATCH}" TOUCH)
set(source "${SCRATCH}/${NAME}")
if(NOT EXISTS "${source}/CMakeLists.txt")
    message(FATAL_ERROR "distcheck: ${TARBALL} has no ${NAME}/CMakeLists.txt")
endif()

run("${CMAKE_COMMAND}" --workflow --preset test)
set(prefix "${SCRATCH}/prefix")
run("${CMAKE_COMMAND}" --install build/test --prefix "${prefix}")
run("${prefix}/bin/szemelyi_szamok" OUTPUT_QUIET)
message(STATUS "distcheck: ${NAME}.tar.gz builds, passes its tests and installs")
