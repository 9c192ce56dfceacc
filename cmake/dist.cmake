# The source tarball and a release's whole set, both made from the commit that is checked out,
# never from the working tree. "dist" packs what git tracks in HEAD, each member dated by the
# commit; "release" makes from that tarball the .deb, the .rpm and the zip (scripts/release.sh).
set(dist_name ${PROJECT_NAME}-${PROJECT_VERSION})
add_custom_target(dist
    COMMAND git -c tar.umask=0022 -c "tar.tar.gz.command=gzip -9n" archive --prefix=${dist_name}/
        -o "${PROJECT_BINARY_DIR}/${dist_name}.tar.gz" HEAD
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" COMMENT "Packing HEAD into ${dist_name}.tar.gz"
    VERBATIM)

set(RELEASE_DIR "${PROJECT_BINARY_DIR}/release" CACHE PATH "Where the release's set goes")
set(RELEASE_WORK "${PROJECT_BINARY_DIR}/work")
add_custom_target(release
    COMMAND sh "${PROJECT_SOURCE_DIR}/scripts/release.sh"
        "${PROJECT_BINARY_DIR}/${dist_name}.tar.gz" "${RELEASE_DIR}" "${RELEASE_WORK}"
    COMMENT "Making the release of HEAD in ${RELEASE_DIR}" VERBATIM)
add_dependencies(release dist)
