# The packages, made by cpack in the build folder: the Debian package, the RPM package and the
# Windows zip, each as its job's CPACK_GENERATOR names it (or cpack -G).
set(CPACK_PACKAGE_DESCRIPTION
"It checks a list of personal identification numbers for a man's number, an
entry whose first character is 1, and prints its verdict in Hungarian, in
plain ASCII: VAN ferfi (there is a man) or NINCS ferfi (there is none). The
list is built into the program, which reads no input of any kind.")
set(CPACK_PACKAGE_CONTACT "Szemelyi szamok packagers <packagers@example.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/cpack-time.cmake")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/cpack-post-build.cmake")

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_SUMMARY "Tells whether a list of personal numbers holds a man's number")
set(CPACK_RPM_PACKAGE_GROUP "Applications/Productivity")
set(CPACK_RPM_PACKAGE_VENDOR "Szemelyi szamok developers")
set(CPACK_RPM_PACKAGE_LICENSE "No licence yet")
# The package's folder, which CPack's staging makes with the builder's umask.
set(CPACK_RPM_DEFAULT_DIR_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/man/hu /usr/share/man/hu/man1)
# rpmbuild dates the package and clamps its files to SOURCE_DATE_EPOCH, names a fixed build host,
# and adds no /usr/lib/.build-id links, which would pair the program with a debuginfo package.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${CPACK_PACKAGE_CONTACT}
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _build_id_links none")
# The changelog's newest entry as RPM writes it: "* Sun Jan 03 2027 Name <address> -
# version-release", then each item as "- text".
string(FIND "${changelog}" "\n -- " end)
string(SUBSTRING "${changelog}" 0 ${end} items)
string(SUBSTRING "${changelog}" ${end} -1 trailer)
string(REGEX REPLACE "^[^\n]*\n\n" "" items "${items}")
string(REGEX REPLACE "(^|\n)  \\* " "\\1- " items "${items}")
string(REGEX REPLACE "(^|\n)    " "\\1  " items "${items}")
string(REGEX REPLACE "^\n -- ([^\n]*>)  (...), (..) (...) (....).*" "* \\2 \\4 \\3 \\5 \\1" author
    "${trailer}")
set(CPACK_RPM_CHANGELOG_FILE "${PROJECT_BINARY_DIR}/rpm-changelog")
file(WRITE "${CPACK_RPM_CHANGELOG_FILE}"
    "${author} - ${PROJECT_VERSION}-${CPACK_RPM_PACKAGE_RELEASE}\n${items}")

include(CPack)
