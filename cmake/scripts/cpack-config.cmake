# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE).

# Every time stamp in a package, and the one that strip writes into a Windows
# .exe, is the release's, unless the builder sets SOURCE_DATE_EPOCH.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH}")
endif()

# Without them, CPack would make a .deb with no architecture or no dependencies.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_SZEMELYI_SZAMOK_DEB_TOOLS)
    message(FATAL_ERROR "A Debian package needs dpkg and dpkg-shlibdeps, which the configure "
        "did not find (Debian/Ubuntu: apt-get install dpkg-dev, then configure again).")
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
