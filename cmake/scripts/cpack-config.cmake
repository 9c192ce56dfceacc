# Read by cpack as the project's config file (CPACK_PROJECT_CONFIG_FILE), before it installs or
# packs anything: it stops what would make a wrong package or none, and gives the release's time
# to everything that cpack runs.
cmake_policy(VERSION 3.25...4.3)
include("${CMAKE_CURRENT_LIST_DIR}/../modules/release.cmake")

# Every time stamp in a package, and the one that strip writes into a Windows .exe, is
# the release's; the builder may set SOURCE_DATE_EPOCH for cpack alone.
szemelyi_szamok_release_time(time date ${CPACK_SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH})
set(ENV{SOURCE_DATE_EPOCH} ${time})

set(needs_RPM "rpmbuild (Fedora: dnf install rpm-build; Debian/Ubuntu: apt-get install rpm)")
set(needs_DEB "dpkg and dpkg-shlibdeps (Debian/Ubuntu: apt-get install dpkg-dev)")
if(DEFINED needs_${CPACK_GENERATOR} AND NOT CPACK_SZEMELYI_SZAMOK_${CPACK_GENERATOR}_TOOLS)
    message(FATAL_ERROR "A ${CPACK_GENERATOR} package needs ${needs_${CPACK_GENERATOR}}, "
        "which the configure did not find: install it, then configure again.")
endif()
# Without it a zip holds this build's user, time zone and folder order.
find_program(STRIP_NONDETERMINISM_COMMAND strip-nondeterminism)
if(CPACK_GENERATOR STREQUAL "ZIP" AND NOT STRIP_NONDETERMINISM_COMMAND)
    message(FATAL_ERROR "strip-nondeterminism, which makes the zip the same whoever makes "
        "it, is not installed (Debian/Ubuntu: apt-get install strip-nondeterminism)")
endif()

# CPack takes the folder's path as a file pattern, and finds no file to pack under a
# '[', ']', '*' or '?'; and libarchive cannot name a file outside ASCII in a locale
# that is not UTF-8.
if(CPACK_PACKAGE_DIRECTORY MATCHES "[][*?]")
    message(FATAL_ERROR "CPack cannot pack from ${CPACK_PACKAGE_DIRECTORY}: it takes the '[', "
        "']', '*' or '?' in its path as a file pattern: build in a folder without them.")
endif()
string(TOLOWER "$ENV{LC_ALL}|$ENV{LC_CTYPE}|$ENV{LANG}" locale)
string(REGEX MATCH "[^|]+" locale "${locale}")
if(CPACK_PACKAGE_DIRECTORY MATCHES "[^\t -~]" AND NOT locale MATCHES "utf-?8")
    message(FATAL_ERROR "CPack cannot pack from ${CPACK_PACKAGE_DIRECTORY} in the locale "
        "\"${locale}\": its path has letters outside ASCII, which only a UTF-8 locale can name")
endif()

# rpmbuild's %prep runs its build folder's path through a shell unquoted (and CPack refuses a
# space itself).
if(CPACK_GENERATOR STREQUAL "RPM" AND CPACK_PACKAGE_DIRECTORY MATCHES "[$'\"()&;|<>`]")
    message(FATAL_ERROR "rpmbuild cannot take the '${CMAKE_MATCH_0}' in ${CPACK_PACKAGE_DIRECTORY}")
endif()
