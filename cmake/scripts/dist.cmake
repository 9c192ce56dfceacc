# Makes the release's source tarball TARBALL: the files that git tracks in
# the commit checked out in SOURCE, under one folder NAME/, every member
# dated with the release time, the same bytes whatever the builder's git
# configuration. Run by the dist target as
#   cmake -DGIT=... -DGZIP=... -DSOURCE=... -DNAME=... -DTARBALL=...
#         -DRELEASE_TIME=... -DOBJECTS=... -P dist.cmake
# RELEASE_TIME is the one the configure took; a SOURCE_DATE_EPOCH set now
# takes its place, as it does for cpack. OBJECTS is a scratch folder of the
# build's own. Changes that are not committed stay out, and are named.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../modules/release.cmake")
# git's errors, which are read and passed on, in English whatever the builder's language.
set(ENV{LC_ALL} C)

# fail(TEXT [ERROR]): stops, saying on one line TEXT and the last line of
# ERROR, git's or gzip's, which says why. CMake wraps no message that begins
# with a space; each is one argument, so that a ';' in it stays.
function(fail text)
    string(REGEX MATCH "[^\n]+\n*$" why "${ARGN}")
    string(STRIP "${text}${why}" text)
    message(FATAL_ERROR " dist: ${text}")
endfunction()

# git(VARIABLE ARGUMENT...): runs git in the checkout, and sets VARIABLE to
# what it writes.
function(git variable)
    execute_process(COMMAND "${GIT}" ${ARGN} WORKING_DIRECTORY "${SOURCE}" OUTPUT_VARIABLE out
        ERROR_VARIABLE error RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
    # Since 2.35.2 git reads no repository that another user owns, unless
    # safe.directory names it, and says how with the path it wants.
    if(NOT status EQUAL 0 AND error MATCHES "safe\\.directory ([^\n]+)")
        fail("git will not read ${SOURCE}, which another user owns (\"dubious ownership\"); \
if you trust it: git config --global --add safe.directory ${CMAKE_MATCH_1}")
    elseif(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        fail("`git ${command}` failed in ${SOURCE}: " "${error}")
    endif()
    set(${variable} "${out}" PARENT_SCOPE)
endfunction()

# A worktree's or a submodule's .git is a file.
if(NOT EXISTS "${SOURCE}/.git")
    fail("${SOURCE} is no git checkout, and the release tarball is made from one; the source \
package of this folder is made in the build folder by `cpack --config CPackSourceConfig.cmake` \
(the package_source target)")
endif()
if(NOT GIT OR NOT GZIP)
    fail("the release tarball needs git and gzip, which the configure did not both find \
(Debian/Ubuntu: apt-get install git gzip, then configure again)")
endif()
szemelyi_szamok_release_time(time date ${RELEASE_TIME})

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

# git archive gives every member the time of the commit it packs, and takes
# no other (git 2.39 has no --mtime). So the commit that it packs is one made
# here of HEAD's tree, with no parent and the release time, written into a
# scratch store of the build's own, which reads the checkout's objects and
# writes none of its own into them. Its id, which the tarball holds, depends
# on nothing but the tree, the name and the time; its author is set in full,
# so that git takes nothing of the builder's.
git(objects rev-parse --git-path objects)
get_filename_component(objects "${objects}" ABSOLUTE BASE_DIR "${SOURCE}")
file(REMOVE_RECURSE "${OBJECTS}")
file(WRITE "${OBJECTS}/info/alternates" "${objects}\n")
set(ENV{GIT_OBJECT_DIRECTORY} "${OBJECTS}")
foreach(role IN ITEMS AUTHOR COMMITTER)
    set(ENV{GIT_${role}_NAME} "${NAME}")
    set(ENV{GIT_${role}_EMAIL} "dist")
    set(ENV{GIT_${role}_DATE} "@${time} +0000")
endforeach()
git(commit -c i18n.commitEncoding=UTF-8 commit-tree --no-gpg-sign -m "${NAME}" "HEAD^{tree}")

# Whatever the builder's git configuration, text files keep their LF
# (core.autocrlf, core.eol; .gitattributes says so too), files get mode 0644
# or 0755 (tar.umask, whose default is 0002), and the stream is gzipped here,
# with no name or time in it, and not by a tar.tar.gz.command of the
# builder's. It is written beside the tarball and takes its place when
# whole, so that a failed run leaves the earlier tarball as it was.
execute_process(
    COMMAND "${GIT}" -c core.autocrlf=false -c core.eol=lf -c tar.umask=0022
            archive --format=tar "--prefix=${NAME}/" ${commit}
    COMMAND "${GZIP}" -9n
    WORKING_DIRECTORY "${SOURCE}" OUTPUT_FILE "${TARBALL}.partial" ERROR_VARIABLE error
    RESULTS_VARIABLE statuses)
file(REMOVE_RECURSE "${OBJECTS}")
if(NOT statuses STREQUAL "0;0")
    file(REMOVE "${TARBALL}.partial")
    fail("git archive or gzip failed (${statuses}): " "${error}")
endif()
file(RENAME "${TARBALL}.partial" "${TARBALL}")
message(STATUS "dist: ${TARBALL}, the tree of HEAD, every member dated ${date} (${time})")
