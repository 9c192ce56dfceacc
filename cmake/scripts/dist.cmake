# Makes the release's source tarball TARBALL: the files that git tracks in
# the commit checked out in SOURCE, under one folder NAME/, every member
# dated with the release time, the same bytes whatever the builder's git
# configuration. Run by the dist target as
#   cmake -DGIT=... -DGZIP=... -DSOURCE=... -DNAME=... -DTARBALL=...
#         -DRELEASE_TIME=... -DOBJECTS=... -P dist.cmake
# RELEASE_TIME is the one the configure took; a SOURCE_DATE_EPOCH set now
# takes its place, as it does for cpack. OBJECTS is a scratch folder of the
# build's own.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../modules/release.cmake")

# fail(TEXT): stops, saying TEXT on one line; a message that begins with a
# space is one that CMake does not wrap. TEXT is one argument, so that a ';'
# in it stays.
function(fail text)
    message(FATAL_ERROR " dist: ${text}")
endfunction()

# git(VARIABLE ARGUMENT...): runs git in the checkout, and sets VARIABLE to
# what it writes.
function(git variable)
    execute_process(COMMAND "${GIT}" ${ARGN} WORKING_DIRECTORY "${SOURCE}"
        OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE status
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
        # Since 2.35.2, git reads no repository that another user owns,
        # unless safe.directory names it; it says how, with the path it wants.
        if(error MATCHES "dubious ownership")
            set(path "'${SOURCE}'")
            if(error MATCHES "safe\\.directory ([^\n]+)")
                set(path "${CMAKE_MATCH_1}")
            endif()
            fail("git will not read ${SOURCE}, which another user owns (\"dubious \
ownership\"); if you trust it: git config --global --add safe.directory ${path}")
        endif()
        # Its last line is the one that says why.
        string(REGEX REPLACE "\n+$" "" error "${error}")
        string(REGEX REPLACE ".*\n" "" error "${error}")
        list(JOIN ARGN " " command)
        fail("`git ${command}` failed in ${SOURCE}: ${error}")
    endif()
    set(${variable} "${output}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${SOURCE}/.git")
    fail("${SOURCE} is no git checkout, and the release tarball is made from one; the \
source package of this folder is made in the build folder by \
`cpack --config CPackSourceConfig.cmake` (the package_source target)")
endif()
if(NOT GIT)
    fail("the release tarball needs git, which the configure did not find \
(Debian/Ubuntu: apt-get install git, then configure again)")
endif()
if(NOT GZIP)
    fail("the release tarball needs gzip, which the configure did not find \
(Debian/Ubuntu: apt-get install gzip, then configure again)")
endif()
szemelyi_szamok_release_time(time date ${RELEASE_TIME})

# git archive gives every member the time of the commit it packs, and takes
# no other (git 2.39 has no --mtime). So the commit that it packs is one made
# here of the checked-out tree, with no parent and the release time, written
# into a scratch store of the build's own, which reads the checkout's objects
# and writes none of its own into them. Its id, which the tarball holds,
# depends on nothing but the tree, the name and the time.
git(objects rev-parse --git-path objects)
get_filename_component(objects "${objects}" ABSOLUTE BASE_DIR "${SOURCE}")
git(tree rev-parse --verify "HEAD^{tree}")
file(REMOVE_RECURSE "${OBJECTS}")
file(MAKE_DIRECTORY "${OBJECTS}")
# A quoted entry may hold the ':' or ';' that would split the list.
string(REPLACE "\\" "\\\\" quoted "${objects}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
set(ENV{GIT_OBJECT_DIRECTORY} "${OBJECTS}")
set(ENV{GIT_ALTERNATE_OBJECT_DIRECTORIES} "\"${quoted}\"")
# Its author is set in full, so that git takes nothing of the builder's.
foreach(role AUTHOR COMMITTER)
    set(ENV{GIT_${role}_NAME} "${NAME}")
    set(ENV{GIT_${role}_EMAIL} "dist")
    set(ENV{GIT_${role}_DATE} "@${time} +0000")
endforeach()
git(release_commit -c i18n.commitEncoding=UTF-8 commit-tree --no-gpg-sign -m "${NAME}" ${tree})

# Whatever the builder's git configuration, text files keep their LF
# (core.autocrlf, core.eol; .gitattributes says so too), files get mode 0644
# or 0755 (tar.umask, whose default is 0002), and the stream is gzipped here,
# with no name or time in it, and not by a tar.tar.gz.command of the
# builder's. It is written beside the tarball and takes its place when
# whole, so that a failed run leaves the earlier tarball as it was.
set(partial "${TARBALL}.partial")
execute_process(
    COMMAND "${GIT}" -c core.autocrlf=false -c core.eol=lf -c tar.umask=0022
            archive --format=tar "--prefix=${NAME}/" ${release_commit}
    COMMAND "${GZIP}" -9n
    WORKING_DIRECTORY "${SOURCE}"
    OUTPUT_FILE "${partial}"
    ERROR_VARIABLE error
    RESULTS_VARIABLE statuses)
file(REMOVE_RECURSE "${OBJECTS}")
foreach(status IN LISTS statuses)
    if(NOT status EQUAL 0)
        file(REMOVE "${partial}")
        string(REGEX REPLACE "\n+$" "" error "${error}")
        string(REGEX REPLACE ".*\n" "" error "${error}")
        list(JOIN statuses ", " statuses)
        fail("git archive or gzip failed (${statuses}) ${error}")
    endif()
endforeach()
file(RENAME "${partial}" "${TARBALL}")
get_filename_component(name "${TARBALL}" NAME)
message(STATUS "dist: ${name}, the tree of HEAD, every member dated ${date} (${time})")
