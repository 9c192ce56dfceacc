# Packages, made by cpack in the build folder. Plain cpack makes the Windows
# zip in a Windows build, the Debian package where Debian's tools are found to
# give it its architecture and its dependencies, and a .tar.gz of the install
# tree elsewhere. The version is the project's; every package is the same,
# byte for byte, whoever makes it, wherever and whenever
# (cmake/scripts/cpack-reproducible.cmake).

set(CPACK_PACKAGE_DESCRIPTION
"It checks a list of personal identification numbers for a man's number, an
entry whose first character is 1, and prints its verdict in Hungarian, in
plain ASCII: VAN ferfi (there is a man) or NINCS ferfi (there is none). The
list is built into the program, which reads no input of any kind.")
set(CPACK_STRIP_FILES ON)

find_program(DPKG_COMMAND dpkg)
find_program(DPKG_SHLIBDEPS_COMMAND dpkg-shlibdeps)
if(DPKG_COMMAND AND DPKG_SHLIBDEPS_COMMAND)
    set(CPACK_SZEMELYI_SZAMOK_DEB_TOOLS ON)
else()
    set(CPACK_SZEMELYI_SZAMOK_DEB_TOOLS OFF)
endif()
if(WIN32)
    set(CPACK_GENERATOR ZIP)
elseif(CPACK_SZEMELYI_SZAMOK_DEB_TOOLS)
    set(CPACK_GENERATOR DEB)
else()
    set(CPACK_GENERATOR TGZ)
    if(NOT APPLE)
        message(STATUS "dpkg or dpkg-shlibdeps not found: cpack makes a .tar.gz, not a .deb "
            "(Debian/Ubuntu: apt-get install dpkg-dev)")
    endif()
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Szemelyi szamok packagers <packagers@example.org>"
    CACHE STRING "The Debian package's Maintainer field: a name and <address>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The source package that CPack offers (make package_source) takes the source
# folder less git's own and what .gitignore names: the build folders and the
# program built by hand. The dist target makes the release tarball.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/"
    "/szemelyi_szamok(\\\\.exe)?$")

# A release job must make the same package as every other build, which takes
# strip-nondeterminism; plain cpack warns without it and goes on.
option(SZEMELYI_SZAMOK_REQUIRE_NORMALIZER
    "cpack fails, making no .deb or zip, where strip-nondeterminism is not installed" OFF)
set(CPACK_SZEMELYI_SZAMOK_REQUIRE_NORMALIZER ${SZEMELYI_SZAMOK_REQUIRE_NORMALIZER})

# Read by cpack for each package, with the time stamp of the release and the
# date that the manual page shows, where there is one.
set(CPACK_SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH ${SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH})
if(SZEMELYI_SZAMOK_INSTALL_LAYOUT STREQUAL "gnu")
    set(CPACK_SZEMELYI_SZAMOK_MANUAL_DATE ${SZEMELYI_SZAMOK_RELEASE_DATE})
endif()
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/scripts/cpack-config.cmake")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/scripts/cpack-reproducible.cmake"
    "${PROJECT_SOURCE_DIR}/cmake/scripts/cpack-complete.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/scripts/cpack-complete.cmake"
    "${PROJECT_SOURCE_DIR}/cmake/scripts/cpack-reproducible.cmake")

include(CPack)
