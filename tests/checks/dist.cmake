# Checks of the source tarball that the dist job makes.
#   cmake -DCHECK=... -DTARBALL=FILE.tar.gz -DNAME=folder -DSOURCE_DIR=...
#         [-DGIT=git] -P dist.cmake
#   files      the tarball holds one folder, NAME, with exactly the files
#              that git tracks in the commit checked out in SOURCE_DIR
#   distcheck  the tarball, unpacked, builds, passes its tests and installs
#   distribution  the tarball, unpacked, builds with warnings as errors and passes its tests
#              with g++ as hardened distributions ship it (tests/compilers/g++-hardened)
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
    set(compiler "")
    if(CHECK STREQUAL "distribution")
        set(compiler -DCOMPILER=tests/compilers/g++-hardened)
    endif()
    run(COMMAND "${CMAKE_COMMAND}" -DTARBALL=${TARBALL} -DNAME=${NAME} -DSCRATCH=${directory}
                ${compiler} -P "${CMAKE_CURRENT_LIST_DIR}/../../cmake/scripts/distcheck.cmake")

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
