# Packages, made by cpack in the build folder: plain cpack makes the Windows zip in a Windows
# build and the Debian package in any other, which needs Debian's tools to give it its
# architecture and its dependencies; cpack -G RPM makes the RPM package, which needs rpmbuild.
# The version is the project's; every package is the same, byte for byte, whoever makes it,
# wherever and whenever (cmake/scripts/cpack-config.cmake, cpack-stage.cmake,
# cpack-finish.cmake).

set(CPACK_PACKAGE_DESCRIPTION
"It checks a list of personal identification numbers for a man's number, an
entry whose first character is 1, and prints its verdict in Hungarian, in
plain ASCII: VAN ferfi (there is a man) or NINCS ferfi (there is none). The
list is built into the program, which reads no input of any kind.")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
endif()
# dpkg-shlibdeps comes with dpkg-dev, which needs dpkg.
find_program(CPACK_SZEMELYI_SZAMOK_DEB_TOOLS dpkg-shlibdeps)

# The Maintainer and the Packager are the builder's to set; their cache entries hold only what
# the builder gave, so that a check tells it from the project's own, this contact, which CPack
# takes for an empty Maintainer.
set(CPACK_PACKAGE_CONTACT "Szemelyi szamok packagers <packagers@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "" CACHE STRING "The .deb's Maintainer: Name <address>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The RPM package, for the Fedora family: named as rpmbuild names it,
# name-version-release.arch.rpm, with the dependencies that rpmbuild finds,
# and not relocatable, as that family's guidelines ask. It leaves the folders
# of the filesystem package to that package, and takes the changelog's newest
# entry as its %changelog.
find_program(CPACK_SZEMELYI_SZAMOK_RPM_TOOLS rpmbuild)
set(SZEMELYI_SZAMOK_RPM_PACKAGER "" CACHE STRING "The .rpm's Packager: Name <address>")
if(NOT SZEMELYI_SZAMOK_RPM_PACKAGER)
    set(SZEMELYI_SZAMOK_RPM_PACKAGER "${CPACK_PACKAGE_CONTACT}")
endif()
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
# RPM's summaries begin with a capital.
string(SUBSTRING "${PROJECT_DESCRIPTION}" 0 1 initial)
string(TOUPPER "${initial}" initial)
string(SUBSTRING "${PROJECT_DESCRIPTION}" 1 -1 rest)
set(CPACK_RPM_PACKAGE_SUMMARY "${initial}${rest}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_GROUP "Applications/Productivity")
set(CPACK_RPM_PACKAGE_VENDOR "Szemelyi szamok developers")
# As the copyright file says.
set(CPACK_RPM_PACKAGE_LICENSE "No licence yet")
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/man/hu /usr/share/man/hu/man1)
# rpmbuild stamps the package with the release's time (SOURCE_DATE_EPOCH, which
# cmake/scripts/cpack-config.cmake sets) and a fixed build host, and clamps the files' times
# to it. The links under /usr/lib/.build-id that it would add pair the program with a
# debuginfo package, which there is not.
set(CPACK_RPM_SPEC_MORE_DEFINE
"%define packager ${SZEMELYI_SZAMOK_RPM_PACKAGER}
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _build_id_links none")

# The newest changelog entry as RPM writes it: "* Tue Jan 05 2027 Name <address> -
# version-release", then each item as "- text", the lines that continue it indented by two
# spaces. release.cmake has read the entry.
string(STRIP "${release_ITEMS}" items)
string(REPLACE "\n  * " "\n- " items "\n  ${items}")
string(REPLACE "\n    " "\n  " items "${items}")
set(heading "* ${release_DAY} ${release_AUTHOR} - ${PROJECT_VERSION}-${CPACK_RPM_PACKAGE_RELEASE}")
set(CPACK_RPM_CHANGELOG_FILE "${PROJECT_BINARY_DIR}/rpm-changelog")
file(WRITE "${CPACK_RPM_CHANGELOG_FILE}" "${heading}${items}\n")

set(CPACK_SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH ${SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/scripts/cpack-config.cmake")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/scripts/cpack-stage.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/scripts/cpack-finish.cmake")

include(CPack)
