# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE), so
# that what would spoil a package stops cpack before any package is written.
# The policies of the build, which cpack does not set: find_program takes
# only a program that can be run (CMP0109).
cmake_policy(VERSION 3.25...4.3)
include("${CMAKE_CURRENT_LIST_DIR}/../modules/release.cmake")

# Every time stamp in a package, and the one that strip writes into a Windows
# .exe, is the release's: the time the configure took, unless the builder
# sets SOURCE_DATE_EPOCH, perhaps for cpack alone; it is checked here.
szemelyi_szamok_release_time(release_time release_date ${CPACK_SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH})
set(ENV{SOURCE_DATE_EPOCH} ${release_time})
if(DEFINED CPACK_SZEMELYI_SZAMOK_MANUAL_DATE
        AND NOT release_date STREQUAL CPACK_SZEMELYI_SZAMOK_MANUAL_DATE)
    message(WARNING "SOURCE_DATE_EPOCH is ${release_time}, of ${release_date}, while the manual "
        "page shows the date that the configure took, ${CPACK_SZEMELYI_SZAMOK_MANUAL_DATE}: "
        "set SOURCE_DATE_EPOCH for the configure too, so that the two agree.")
endif()

# rpmbuild makes the .rpm; CPack's own message would not say where to get it.
if(CPACK_GENERATOR STREQUAL "RPM" AND NOT CPACK_SZEMELYI_SZAMOK_RPM_TOOLS)
    message(FATAL_ERROR "An RPM package needs rpmbuild, which the configure did not find "
        "(Fedora: dnf install rpm-build; Debian/Ubuntu: apt-get install rpm), then configure again.")
endif()

# Without them, CPack would make a .deb with no architecture or no dependencies.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_SZEMELYI_SZAMOK_DEB_TOOLS)
    message(FATAL_ERROR "A Debian package needs dpkg and dpkg-shlibdeps, which the configure "
        "did not find (Debian/Ubuntu: apt-get install dpkg-dev, then configure again).")
endif()

# Without strip-nondeterminism, a .deb or a zip holds this build's user, umask
# and time zone (cmake/scripts/cpack-reproducible.cmake): a release job
# (SZEMELYI_SZAMOK_REQUIRE_NORMALIZER) stops, plain cpack warns and goes on.
if(CPACK_GENERATOR MATCHES "^(DEB|ZIP)$")
    find_program(STRIP_NONDETERMINISM_COMMAND strip-nondeterminism)
    if(NOT STRIP_NONDETERMINISM_COMMAND)
        string(CONCAT missing "strip-nondeterminism, which makes the ${CPACK_GENERATOR} "
            "package the same whoever makes it, is not installed "
            "(Debian/Ubuntu: apt-get install strip-nondeterminism)")
        if(CPACK_SZEMELYI_SZAMOK_REQUIRE_NORMALIZER)
            message(FATAL_ERROR "${missing}; SZEMELYI_SZAMOK_REQUIRE_NORMALIZER asks for it.")
        endif()
        message(WARNING "${missing}: this package holds this build's user, umask and time zone.")
    endif()
endif()

# Two build folders that CPack cannot pack from, said before anything is
# packed: one whose path holds a glob character, which CPack takes as a file
# pattern so that it finds no file (cpack-complete.cmake also stops the empty
# package that would give), and one whose path holds letters outside ASCII
# while the locale is not UTF-8, where libarchive cannot name the files.
# The package presets run cpack in the C.UTF-8 locale.
if(CPACK_PACKAGE_DIRECTORY MATCHES "[][*?]")
    message(FATAL_ERROR "CPack cannot pack from ${CPACK_PACKAGE_DIRECTORY}: it takes the "
        "'[', ']', '*' or '?' in its path as a file pattern and would make an empty package. "
        "Build in a folder whose path has none of them.")
endif()
set(locale "$ENV{LC_ALL}")
if(locale STREQUAL "")
    set(locale "$ENV{LC_CTYPE}")
endif()
if(locale STREQUAL "")
    set(locale "$ENV{LANG}")
endif()
string(TOLOWER "${locale}" locale)
if(CPACK_PACKAGE_DIRECTORY MATCHES "[^\t -~]" AND NOT locale MATCHES "utf-?8")
    message(FATAL_ERROR "CPack cannot pack from ${CPACK_PACKAGE_DIRECTORY} in the locale "
        "\"${locale}\": its path has letters outside ASCII, which only a UTF-8 locale can name. "
        "Run cpack with LC_ALL=C.UTF-8, as the package presets do.")
endif()

# rpm and rpmbuild read the builder's ~/.rpmmacros, which would change the
# package, and Debian's keep their database in ~/.rpmdb: for them the home
# folder is one of the build's own.
if(CPACK_GENERATOR STREQUAL "RPM")
    set(ENV{HOME} "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/rpm-home")
    file(MAKE_DIRECTORY "$ENV{HOME}")
endif()
