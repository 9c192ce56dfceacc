# The release's source tarball, as GNU packages make it: "dist" packs the
# files that git tracks in the checked-out commit under one folder named
# after the package and its version, with a MANIFEST of their SHA-256 sums,
# and "distcheck" proves that the tarball builds, passes its tests and
# installs on its own. The tarball is the same whoever makes it, wherever,
# whatever their git configuration, and its members carry the release time
# (cmake/scripts/dist.cmake). Outside a git checkout, in an unpacked tarball,
# dist fails, and says that CPack's package_source makes the source package there.

find_program(GZIP_COMMAND gzip)
set(dist_name ${PROJECT_NAME}-${PROJECT_VERSION})
set(dist_tarball "${PROJECT_BINARY_DIR}/${dist_name}.tar.gz")
set(dist_scripts "${PROJECT_SOURCE_DIR}/cmake/scripts")

add_custom_target(dist "${CMAKE_COMMAND}" -DGIT=${GIT_EXECUTABLE} -DGZIP=${GZIP_COMMAND}
    -DSOURCE=${PROJECT_SOURCE_DIR} -DNAME=${dist_name} -DTARBALL=${dist_tarball}
    -DRELEASE_TIME=${SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH}
    -DOBJECTS=${PROJECT_BINARY_DIR}/CMakeFiles/dist-objects -P "${dist_scripts}/dist.cmake"
    COMMENT "Packing the committed sources into ${dist_name}.tar.gz" VERBATIM)
add_custom_target(distcheck "${CMAKE_COMMAND}" -DTARBALL=${dist_tarball} -DNAME=${dist_name}
    -DSCRATCH=${PROJECT_BINARY_DIR}/distcheck -P "${dist_scripts}/distcheck.cmake"
    COMMENT "Checking ${dist_name}.tar.gz: unpacking, building, testing and installing it"
    VERBATIM)
add_dependencies(distcheck dist)
