# Makes the release's source tarball TARBALL: git archive of the commit
# checked out in SOURCE, under one folder NAME/, each member dated by the
# commit, the same bytes whatever the builder's git configuration. Changes
# that are not committed stay out, and are named. Run by the dist target as
#   cmake -DGIT=... -DGZIP=... -DSOURCE=... -DNAME=... -DTARBALL=... -P dist.cmake
cmake_minimum_required(VERSION 3.25)

# git(VARIABLE ARGUMENT...): runs git in the checkout, and sets VARIABLE to
# what it writes. Its failure stops dist, with git's own words, which in a
# checkout that another user owns say how to trust it.
function(git variable)
    execute_process(COMMAND "${GIT}" ${ARGN} WORKING_DIRECTORY "${SOURCE}" OUTPUT_VARIABLE out
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${variable} "${out}" PARENT_SCOPE)
endfunction()

# A worktree's or a submodule's .git is a file. CMake wraps no message that
# begins with a space.
if(NOT EXISTS "${SOURCE}/.git")
    message(FATAL_ERROR " dist: ${SOURCE} is no git checkout, and the release tarball is made \
from one")
endif()
if(NOT GIT OR NOT GZIP)
    message(FATAL_ERROR " dist: the release tarball needs git and gzip, which the configure did \
not both find (Debian/Ubuntu: apt-get install git gzip, then configure again)")
endif()

# Plumbing's words, which no language changes; without optional locks git
# writes nothing into the checkout, which may be read-only.
git(changes --no-optional-locks -c core.quotePath=false status --porcelain)
if(changes)
    # Each line is two letters of status, a space and the path.
    string(REGEX REPLACE "\n.. " ", " changes "\n${changes}")
    string(SUBSTRING "${changes}" 2 -1 changes)
    message(NOTICE "dist: the tarball is HEAD's tree, without the uncommitted changes to "
        "${changes}")
endif()

# Whatever the builder's git configuration, files get mode 0644 or 0755
# (tar.umask, whose default is 0002), text files keep the LF that
# .gitattributes gives them, and the stream is gzipped here, not by a
# tar.tar.gz.command of the builder's; gzip stores no name or time of a pipe.
# It is written beside the tarball and takes its place when whole, so that a
# failed run leaves the earlier tarball as it was.
execute_process(
    COMMAND "${GIT}" -c tar.umask=0022 archive --format=tar "--prefix=${NAME}/" HEAD
    COMMAND "${GZIP}" -9
    WORKING_DIRECTORY "${SOURCE}" OUTPUT_FILE "${TARBALL}.partial" RESULTS_VARIABLE statuses)
if(NOT statuses STREQUAL "0;0")
    file(REMOVE "${TARBALL}.partial")
    message(FATAL_ERROR " dist: git archive or gzip failed (${statuses})")
endif()
file(RENAME "${TARBALL}.partial" "${TARBALL}")
git(commit rev-parse HEAD)
message(STATUS "dist: ${TARBALL}, the tree of HEAD, commit ${commit}")
