# Read by cpack as the project's config file (CPACK_PROJECT_CONFIG_FILE), before it installs or
# packs anything: it stops whatever would spoil the package, and gives the release's time to
# everything that cpack runs.
cmake_policy(VERSION 3.25...4.3)
include("${CMAKE_CURRENT_LIST_DIR}/../modules/release.cmake")

# Two cpacks at once of one build folder would build, stage and pack over each other: the second
# waits for the first, which holds the lock until it ends. cpack reads this file once per
# generator, in the one process, which holds the lock already.
set(lock "${CPACK_SZEMELYI_SZAMOK_BUILD_DIR}/cpack.lock")
file(LOCK "${lock}" GUARD PROCESS TIMEOUT 0 RESULT_VARIABLE locked)
if(locked STREQUAL "Timeout reached")
    message(STATUS "Another cpack is packing ${CPACK_SZEMELYI_SZAMOK_BUILD_DIR}: waiting for it")
    file(LOCK "${lock}" GUARD PROCESS)
endif()

# Every time stamp in a package, and the one that strip writes into a Windows .exe, is
# the release's; the builder may set SOURCE_DATE_EPOCH for cpack alone.
szemelyi_szamok_release_time(time date ${CPACK_SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH})
set(ENV{SOURCE_DATE_EPOCH} ${time})
set(shown "${CPACK_SZEMELYI_SZAMOK_MANUAL_DATE}")
if(shown AND NOT date STREQUAL shown)
    message(WARNING "SOURCE_DATE_EPOCH is of ${date}, the manual page of ${shown}: set it "
        "for the configure too, so that the two agree.")
endif()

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

# CPack's source package is what the folder holds, changes and all (its configuration alone
# installs folders); the release tarball is dist's.
if(CPACK_INSTALLED_DIRECTORIES)
    return()
endif()
# A package carries the version of the files it is made of: of the release, whose tarball's
# MANIFEST lists every other file with its sum, as sha256sum writes them in name order (a build
# folder, or git's own, may hold more); or of the git commit that holds the folder, a checkout of
# its own (a worktree's or a submodule's .git is a file) or a folder of a larger one. A git that
# is missing, or cannot tell, stops the package too.
set(source "${CPACK_SZEMELYI_SZAMOK_SOURCE_DIR}")
if(EXISTS "${source}/MANIFEST")
    set(against "the release that its MANIFEST lists (unpack the tarball again)")
    # (find, not file(GLOB_RECURSE), whose list would split a path at a ';' in a build folder.)
    execute_process(COMMAND find . -path ./MANIFEST -o -path "./build*" -prune -o -path ./.git
        -prune -o -type f -printf "%P\\n" COMMAND env LC_ALL=C sort COMMAND xargs -d "\\n"
        sha256sum -- COMMAND diff -- MANIFEST - WORKING_DIRECTORY "${source}"
        OUTPUT_VARIABLE changed ERROR_VARIABLE changed RESULT_VARIABLE status)
else()
    set(against "its commit (commit or stash these changes first)")
    if(NOT CPACK_SZEMELYI_SZAMOK_GIT)
        message(FATAL_ERROR "git, which tells whether ${source} is its commit, is not installed "
            "(Debian/Ubuntu: apt-get install git); a release tarball's MANIFEST needs none.")
    endif()
    execute_process(COMMAND "${CPACK_SZEMELYI_SZAMOK_GIT}" ls-files --error-unmatch -- .
        WORKING_DIRECTORY "${source}" OUTPUT_QUIET ERROR_VARIABLE error RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "git (${status}) cannot tell whether ${source} is a commit's files, "
            "nor is there a release tarball's MANIFEST; git says:\n${error}")
    endif()
    execute_process(COMMAND "${CPACK_SZEMELYI_SZAMOK_GIT}" --no-optional-locks status --porcelain
        -uno -- . WORKING_DIRECTORY "${source}" OUTPUT_VARIABLE changed ERROR_VARIABLE changed)
endif()
if(NOT status EQUAL 0 OR NOT changed STREQUAL "")
    message(FATAL_ERROR "${source} differs from ${against}, whose version "
        "${CPACK_PACKAGE_VERSION} the package would carry:\n${changed}")
endif()
