# The release's source tarball, as GNU packages make it: "dist" packs the
# files that git tracks in the checked-out commit under one folder named
# after the package and its version, each member dated by the commit
# (cmake/scripts/dist.cmake), and "distcheck" proves that the tarball builds,
# passes its tests and installs on its own. "release" makes the whole set of
# a release from the checked-out commit: the tarball, and from it the
# packages, which the jobs' presets build in work/ (cmake/scripts/release-set.cmake).

find_package(Git QUIET)
find_program(GZIP_COMMAND gzip)
set(dist_name ${PROJECT_NAME}-${PROJECT_VERSION})
set(dist_tarball "${PROJECT_BINARY_DIR}/${dist_name}.tar.gz")
set(dist_scripts "${PROJECT_SOURCE_DIR}/cmake/scripts")

add_custom_target(dist "${CMAKE_COMMAND}" -DGIT=${GIT_EXECUTABLE} -DGZIP=${GZIP_COMMAND}
    -DSOURCE=${PROJECT_SOURCE_DIR} -DNAME=${dist_name} -DTARBALL=${dist_tarball}
    -P "${dist_scripts}/dist.cmake"
    COMMENT "Packing the committed sources into ${dist_name}.tar.gz" VERBATIM)
add_custom_target(distcheck "${CMAKE_COMMAND}" -DTARBALL=${dist_tarball} -DNAME=${dist_name}
    -DSCRATCH=${PROJECT_BINARY_DIR}/distcheck -P "${dist_scripts}/distcheck.cmake"
    COMMENT "Checking ${dist_name}.tar.gz: unpacking, building, testing and installing it"
    VERBATIM)
add_dependencies(distcheck dist)

set(release_jobs "${PROJECT_BINARY_DIR}/work/${dist_name}/build")
add_custom_target(release "${CMAKE_COMMAND}" -DGIT=${GIT_EXECUTABLE} -DGZIP=${GZIP_COMMAND}
    -DSOURCE=${PROJECT_SOURCE_DIR} -DNAME=${dist_name} -DOUT=${PROJECT_BINARY_DIR}
    -DCPACK=${CMAKE_CPACK_COMMAND} -P "${dist_scripts}/release-set.cmake"
    COMMENT "Making the release of HEAD: ${dist_name}.tar.gz, the .deb, the .rpm, the zip"
    VERBATIM)
