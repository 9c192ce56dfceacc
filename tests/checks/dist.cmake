# Checks of the source tarball that the dist job makes.
#   cmake -DCHECK=... -DTARBALL=FILE.tar.gz -DNAME=folder -DSOURCE_DIR=...
#         [-DGIT=git] -P dist.cmake
#   files      the tarball holds one folder, NAME, with exactly the files
#              that git tracks in the commit checked out in SOURCE_DIR
#   distcheck  the tarball, unpacked, builds, passes its tests and installs
#   distribution  the same, built as a hardened distribution builds it: with its g++
#              (tests/compilers/g++-hardened) and warnings as errors
#   source-package  CPack's own source package (package_source), made with
#              -DCPACK=cpack -DBUILD=DIR into a scratch folder, holds the
#              files that git tracks and no build folder
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

if(NOT CHECK STREQUAL "source-package" AND NOT EXISTS "${TARBALL}")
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

elseif(CHECK MATCHES "^(distcheck|distribution)$")
    scratch_directory(directory)
    # A distribution builds with its own compiler, hardened, and its own flags: warnings as
    # errors, and the compile commands written down, which the tests read.
    set(distribution "")
    if(CHECK STREQUAL "distribution")
        set(distribution "CXX=${CMAKE_CURRENT_LIST_DIR}/../compilers/g++-hardened"
            CXXFLAGS=-Werror CMAKE_EXPORT_COMPILE_COMMANDS=ON)
    endif()
    run(COMMAND "${CMAKE_COMMAND}" -E env ${distribution} "${CMAKE_COMMAND}" -DTARBALL=${TARBALL}
        -DNAME=${NAME} -DSCRATCH=${directory}
        -P "${CMAKE_CURRENT_LIST_DIR}/../../cmake/scripts/distcheck.cmake")

elseif(CHECK STREQUAL "source-package")
    scratch_directory(directory)
    run(COMMAND "${CPACK}" --config "${BUILD}/CPackSourceConfig.cmake" -B "${directory}/out"
        OUTPUT_QUIET)
    run(COMMAND "${CMAKE_COMMAND}" -E tar xf "${directory}/out/${NAME}-Source.tar.gz"
        WORKING_DIRECTORY "${directory}")
    capture(tracked COMMAND "${GIT}" -C "${SOURCE_DIR}" ls-files)
    string(REGEX REPLACE "\n$" "" tracked "${tracked}")
    string(REPLACE "\n" ";" tracked "${tracked}")
    list(TRANSFORM tracked PREPEND "${NAME}-Source/")
    file(REMOVE_RECURSE "${directory}/out")
    check_files("${directory}" ${tracked})
    message(STATUS "package_source: the files that git tracks, and no build folder")

else()
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
