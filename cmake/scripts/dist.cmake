# Makes the release's source tarball TARBALL: the files that git tracks in
# the commit checked out in SOURCE, under one folder NAME/, with NAME/MANIFEST
# beside them, which lists every other file with its SHA-256 as sha256sum
# writes it, in the order of their paths' bytes; every member dated with the
# release time, the same bytes whatever the builder's git configuration.
# Run by the dist target as
#   cmake -DGIT=... -DGZIP=... -DSOURCE=... -DNAME=... -DTARBALL=...
#         -DRELEASE_TIME=... -DOBJECTS=... -P dist.cmake
# RELEASE_TIME is the one the configure took; a SOURCE_DATE_EPOCH set now
# takes its place, as it does for cpack. OBJECTS is a scratch folder of the
# build's own. Changes that are not committed stay out, and are named.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../modules/release.cmake")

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
from one; the source package of this folder is made in the build folder by \
`cpack --config CPackSourceConfig.cmake` (the package_source target)")
endif()
if(NOT GIT OR NOT GZIP)
    message(FATAL_ERROR " dist: the release tarball needs git and gzip, which the configure did \
not both find (Debian/Ubuntu: apt-get install git gzip, then configure again)")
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
git(objects rev-parse --path-format=absolute --git-path objects)
file(WRITE "${OBJECTS}/info/alternates" "${objects}\n")
set(ENV{GIT_OBJECT_DIRECTORY} "${OBJECTS}")
foreach(role IN ITEMS AUTHOR COMMITTER)
    set(ENV{GIT_${role}_NAME} "${NAME}")
    set(ENV{GIT_${role}_EMAIL} "dist")
    set(ENV{GIT_${role}_DATE} "@${time} +0000")
endforeach()
git(commit -c i18n.commitEncoding=UTF-8 commit-tree --no-gpg-sign -m "${NAME}" "HEAD^{tree}")

# MANIFEST sums the files as git archive writes them, unpacked here by tar:
# CMake 3.25's file(ARCHIVE_EXTRACT) unpacks nothing into a folder whose path
# is outside ASCII, in the C locale. ls-tree lists them in the order of their
# paths' bytes.
file(MAKE_DIRECTORY "${OBJECTS}/tree")
execute_process(COMMAND "${GIT}" -C "${SOURCE}" archive --format=tar ${commit} COMMAND tar -xf -
    WORKING_DIRECTORY "${OBJECTS}/tree" COMMAND_ERROR_IS_FATAL ANY)
git(paths -c core.quotePath=false ls-tree -r --name-only ${commit})
string(REPLACE "\n" ";" paths "${paths}")
execute_process(COMMAND sha256sum -- ${paths} WORKING_DIRECTORY "${OBJECTS}/tree"
    OUTPUT_FILE "${OBJECTS}/MANIFEST" COMMAND_ERROR_IS_FATAL ANY)

# Whatever the builder's git configuration, files get mode 0644 or 0755
# (tar.umask, whose default is 0002; MANIFEST too, whatever the builder's
# umask gave it), text files keep the LF that .gitattributes gives them, and the stream is
# gzipped here, not by a tar.tar.gz.command of the builder's; gzip stores no
# name or time of a pipe. It is written beside the tarball and takes its place
# when whole, so that a failed run leaves the earlier tarball as it was.
execute_process(
    COMMAND "${GIT}" -c tar.umask=0022 archive --format=tar "--prefix=${NAME}/"
            "--add-file=${OBJECTS}/MANIFEST" ${commit}
    COMMAND "${GZIP}" -9
    WORKING_DIRECTORY "${SOURCE}" OUTPUT_FILE "${TARBALL}.partial" RESULTS_VARIABLE statuses)
file(REMOVE_RECURSE "${OBJECTS}")
if(NOT statuses STREQUAL "0;0")
    file(REMOVE "${TARBALL}.partial")
    message(FATAL_ERROR " dist: git archive or gzip failed (${statuses})")
endif()
file(RENAME "${TARBALL}.partial" "${TARBALL}")
message(STATUS "dist: ${TARBALL}, the tree of HEAD and its MANIFEST, every member dated ${date} \
(${time})")
