# The release's source tarball, as GNU packages make it: "dist" packs the
# files that git tracks in the checked-out commit under one folder named
# after the package and its version, and "distcheck" proves that the tarball
# builds, passes its tests and installs on its own. Both exist only in a git
# checkout; git gives every file mode 0644 or 0755, owner root, and the
# commit's time, so the tarball is the same whoever makes it and wherever.

find_package(Git QUIET)
if(NOT GIT_FOUND OR NOT EXISTS "${PROJECT_SOURCE_DIR}/.git")
    return()
endif()

set(dist_name ${PROJECT_NAME}-${PROJECT_VERSION})
set(dist_tarball "${PROJECT_BINARY_DIR}/${dist_name}.tar.gz")
# git would give the files the modes of its default umask, 0002.
add_custom_target(dist
    COMMAND "${GIT_EXECUTABLE}" -c tar.umask=0022
            archive --format=tar.gz --prefix=${dist_name}/ --output "${dist_tarball}" HEAD
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    COMMENT "Packing the committed sources into ${dist_name}.tar.gz"
    VERBATIM)

add_custom_target(distcheck
    COMMAND "${CMAKE_COMMAND}" -DTARBALL=${dist_tarball} -DNAME=${dist_name}
            -DSCRATCH=${PROJECT_BINARY_DIR}/distcheck -P "${PROJECT_SOURCE_DIR}/cmake/scripts/distcheck.cmake"
    COMMENT "Checking ${dist_name}.tar.gz: unpacking, building, testing and installing it"
    VERBATIM)
add_dependencies(distcheck dist)
