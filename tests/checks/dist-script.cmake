# The source tarball, made by the dist target's own script into a scratch
# folder. Run with -DCHECK= one of
#   git-configuration   the same bytes whatever the builder's git configuration,
#                       every member dated by the commit, modes 0644/0755
#   failed-run          a run whose gzip fails leaves the earlier tarball as it was
#   outside-a-checkout  outside a git checkout, it says that it needs one
#   missing-tools       without git or gzip, it says what to install, and makes nothing
#   dubious-ownership   in a checkout that another user owns, it says how to trust it
#   uncommitted         with changes not committed, it makes the commit's tarball and
#                       names the changed files on one line, in any language
#   worktree, submodule, read-only, changed
#                       a checkout made by `git worktree add`, one used as a submodule,
#                       one that the build may only read (built elsewhere), or one with
#                       a file that git does not track and its build folder a link to
#                       another folder, makes the plain clone's tarball, which passes its
#                       check (Dist.HoldsExactlyWhatGitTracks, run in its build)
# and -DGIT=... -DGZIP=... -DSOURCE=... -DNAME=..., as the dist target has them,
# with -DGENERATOR=... -DCTEST=... for the checkouts' builds.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

# A read-only tree left by a run that stopped could not be removed.
if(UNIX AND EXISTS "${CMAKE_CURRENT_BINARY_DIR}/scratch/${TEST_NAME}")
    run(COMMAND chmod -R u+w "${CMAKE_CURRENT_BINARY_DIR}/scratch/${TEST_NAME}")
endif()
scratch_directory(scratch)
get_filename_component(script "${CMAKE_CURRENT_LIST_DIR}/../../cmake/scripts/dist.cmake" ABSOLUTE)
if(NOT CHECK STREQUAL "outside-a-checkout" AND NOT EXISTS "${SOURCE}/.git")
    skip("${SOURCE} is no git checkout")
endif()

# dist(TARBALL STATUS ERROR [NAME=VALUE...]): runs the dist script with these
# settings of the environment, on the source folder SOURCE or dist_source,
# with the git GIT or dist_git and the gzip GZIP or dist_gzip.
function(dist tarball status error)
    foreach(setting IN ITEMS source git gzip)
        string(TOUPPER ${setting} given)
        if(NOT DEFINED dist_${setting})
            set(dist_${setting} "${${given}}")
        endif()
    endforeach()
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env ${ARGN}
                "${CMAKE_COMMAND}" -DGIT=${dist_git} -DGZIP=${dist_gzip} -DSOURCE=${dist_source}
                -DNAME=${NAME} -DTARBALL=${tarball} -P "${script}"
        RESULT_VARIABLE result ERROR_VARIABLE err)
    set(${status} "${result}" PARENT_SCOPE)
    set(${error} "${err}" PARENT_SCOPE)
endfunction()

# git(ARGUMENT...): runs git, which must succeed, with an identity for the
# commits it makes whatever the builder's; git_output is what it wrote.
function(git)
    capture(output COMMAND "${GIT}" -c user.name=dist-script -c user.email=dist-script ${ARGN})
    string(STRIP "${output}" output)
    set(git_output "${output}" PARENT_SCOPE)
endfunction()

# repository(): makes the bare repository ${scratch}/repository.git, whose
# HEAD is a commit of what git tracks in SOURCE as it is now, uncommitted
# changes and all, so that a checkout of it runs this tree's code. It reads
# SOURCE's objects and its index (a copy), and writes nothing into SOURCE.
function(repository)
    set(repository "${scratch}/repository.git")
    git(init -q --bare "${repository}")
    foreach(path IN ITEMS objects index)
        git(-C "${SOURCE}" rev-parse --git-path ${path})
        get_filename_component(${path} "${git_output}" ABSOLUTE BASE_DIR "${SOURCE}")
    endforeach()
    file(WRITE "${repository}/objects/info/alternates" "${objects}\n")
    file(COPY "${index}" DESTINATION "${scratch}")
    set(ENV{GIT_INDEX_FILE} "${scratch}/index")
    set(ENV{GIT_OBJECT_DIRECTORY} "${repository}/objects")
    git(-C "${SOURCE}" add -u)
    git(-C "${SOURCE}" write-tree)
    git(-C "${SOURCE}" commit-tree --no-gpg-sign -m "The tree as it is" ${git_output})
    unset(ENV{GIT_INDEX_FILE})
    unset(ENV{GIT_OBJECT_DIRECTORY})
    git(-C "${repository}" update-ref HEAD ${git_output})
endfunction()

# same_bytes(FILE PLAIN WHAT): FILE, which WHAT names, holds PLAIN's bytes.
function(same_bytes file plain what)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${file}" "${plain}"
        RESULT_VARIABLE different)
    if(NOT different EQUAL 0)
        message(FATAL_ERROR "${what} is not the plain clone's")
    endif()
endfunction()

# plain_tarball(VARIABLE): the tarball of a plain clone of the repository,
# made by the dist script; VARIABLE is set to its path.
function(plain_tarball variable)
    git(clone -q "${scratch}/repository.git" "${scratch}/plain")
    set(dist_source "${scratch}/plain")
    dist("${scratch}/plain.tar.gz" status error)
    if(NOT status EQUAL 0 OR error MATCHES "uncommitted")
        message(FATAL_ERROR "dist of a plain clone gave status ${status} and said: ${error}")
    endif()
    set(${variable} "${scratch}/plain.tar.gz" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "git-configuration")
    # The builder's git configuration, and then settings on top of it that would change a
    # tarball, given as `git -c` gives them; the builder's own, such as the checkouts it
    # trusts, stay.
    set(settings core.autocrlf=true core.eol=crlf tar.umask=0077 "tar.tar.gz.command=gzip -1 -c")
    list(LENGTH settings count)
    set(builder GIT_CONFIG_COUNT=${count})
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        list(GET settings ${index} setting)
        string(REGEX MATCH "^[^=]+" key "${setting}")
        string(REGEX REPLACE "^[^=]+=" "" value "${setting}")
        list(APPEND builder "GIT_CONFIG_KEY_${index}=${key}" "GIT_CONFIG_VALUE_${index}=${value}")
    endforeach()
    dist("${scratch}/plain.tar.gz" status error)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "dist failed with the builder's git configuration: ${error}")
    endif()
    dist("${scratch}/builder.tar.gz" status error ${builder})
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "dist failed with ${settings}: ${error}")
    endif()
    file(SHA256 "${scratch}/plain.tar.gz" plain)
    file(SHA256 "${scratch}/builder.tar.gz" changed)
    if(NOT plain STREQUAL changed)
        message(FATAL_ERROR "The tarball made with ${settings} is not the plain one")
    endif()

    # Every member is dated by the commit, and is 0644, 0755 or a folder 0755
    # of root's, as `cmake -E tar tv` lists them.
    git(-C "${SOURCE}" log -1 --format=%ct HEAD)
    set(time "${git_output}")
    extract("${scratch}/plain.tar.gz" "${scratch}/unpacked")
    check_dated(members "${scratch}/unpacked" ${time})
    capture(listing COMMAND "${CMAKE_COMMAND}" -E tar tvf "${scratch}/plain.tar.gz")
    string(REGEX REPLACE "\n$" "" listing "${listing}")
    string(REPLACE "\n" ";" listing "${listing}")
    list(LENGTH listing listed)
    list(LENGTH members unpacked)
    if(NOT listed EQUAL unpacked)
        message(FATAL_ERROR "cmake -E tar tvf listed ${listed} members, and ${unpacked} came out")
    endif()
    foreach(line IN LISTS listing)
        if(NOT line MATCHES "^(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x) +[0-9]+ root +root ")
            message(FATAL_ERROR "The tarball holds \"${line}\", not 0644, 0755 or a folder "
                "0755, owned by root")
        endif()
    endforeach()
    file(READ "${scratch}/unpacked/${NAME}/changelog" changelog HEX)
    if(changelog MATCHES "^(..)*0d")
        message(FATAL_ERROR "The tarball's changelog has CR LF line ends")
    endif()

elseif(CHECK STREQUAL "failed-run")
    # CMake itself, which takes no -9 and fails, stands in for a gzip that fails.
    set(tarball "${scratch}/${NAME}.tar.gz")
    file(WRITE "${tarball}" "the earlier tarball")
    set(dist_gzip "${CMAKE_COMMAND}")
    dist("${tarball}" status error)
    file(READ "${tarball}" left)
    if(status EQUAL 0 OR NOT left STREQUAL "the earlier tarball")
        message(FATAL_ERROR "A dist whose gzip failed gave status ${status} and left "
            "\"${left}\" in place of the earlier tarball; it said: ${error}")
    endif()
    check_files("${scratch}" "${NAME}.tar.gz")

elseif(CHECK STREQUAL "outside-a-checkout")
    set(dist_source "${scratch}/unpacked")
    file(MAKE_DIRECTORY "${dist_source}")
    dist("${scratch}/${NAME}.tar.gz" status error)
    if(status EQUAL 0 OR NOT error MATCHES "dist: [^\n]*/unpacked is no git checkout, and the \
release tarball is made from one\n")
        message(FATAL_ERROR "Outside a git checkout dist gave status ${status} and said: ${error}")
    endif()
    if(EXISTS "${scratch}/${NAME}.tar.gz" OR EXISTS "${scratch}/${NAME}.tar.gz.partial")
        message(FATAL_ERROR "Outside a git checkout dist left a tarball")
    endif()

elseif(CHECK STREQUAL "missing-tools")
    # As the configure leaves them when it finds none.
    foreach(tool IN ITEMS git gzip)
        set(dist_${tool} ${tool}-NOTFOUND)
        dist("${scratch}/${NAME}.tar.gz" status error)
        unset(dist_${tool})
        if(status EQUAL 0 OR NOT error MATCHES "dist: the release tarball needs git and gzip, \
which the configure did not both find \\(Debian/Ubuntu: apt-get install git gzip, then \
configure again\\)\n")
            message(FATAL_ERROR "Without ${tool} dist gave status ${status} and said: ${error}")
        endif()
        check_files("${scratch}")
    endforeach()

elseif(CHECK STREQUAL "dubious-ownership")
    # git's own test switch makes it take the checkout for another user's;
    # no configuration of the builder's may trust it: none of the system's,
    # none of the home folder's and none given in the environment. git says
    # how to, in the builder's language.
    file(WRITE "${scratch}/empty.gitconfig" "")
    dist("${scratch}/${NAME}.tar.gz" status error GIT_TEST_ASSUME_DIFFERENT_OWNER=1
        GIT_CONFIG_NOSYSTEM=1 "GIT_CONFIG_GLOBAL=${scratch}/empty.gitconfig"
        --unset=GIT_CONFIG_PARAMETERS --unset=GIT_CONFIG_COUNT LANGUAGE=de LC_ALL=de_DE.UTF-8)
    # git quotes a path that has letters outside ASCII.
    string(FIND "${error}" "\n\tgit config --global --add safe.directory ${SOURCE}\n" said)
    string(FIND "${error}" "\n\tgit config --global --add safe.directory '${SOURCE}'\n" quoted)
    if(status EQUAL 0 OR said EQUAL -1 AND quoted EQUAL -1)
        message(FATAL_ERROR "In a checkout that another user owns dist gave status ${status} "
            "and said: ${error}")
    endif()
    check_files("${scratch}" empty.gitconfig)

elseif(CHECK STREQUAL "uncommitted")
    repository()
    plain_tarball(plain)
    set(changed "${scratch}/changed")
    git(clone -q "${scratch}/repository.git" "${changed}")
    file(APPEND "${changed}/README.md" "A change\n")
    file(REMOVE "${changed}/main.cpp")
    file(APPEND "${changed}/changelog" "A staged change\n")
    git(-C "${changed}" add changelog)
    file(WRITE "${changed}/a new file" "")
    set(dist_source "${changed}")
    # In German, as git speaks it, which plumbing's words must not follow.
    dist("${scratch}/changed.tar.gz" status error LANGUAGE=de LC_ALL=de_DE.UTF-8)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "dist with uncommitted changes failed: ${error}")
    endif()
    same_bytes("${scratch}/changed.tar.gz" "${plain}" "The tarball made with uncommitted changes")
    string(REGEX MATCHALL "[^\n]*uncommitted[^\n]*" lines "${error}")
    list(LENGTH lines count)
    # git quotes a path that holds a space.
    foreach(file IN ITEMS README.md main.cpp changelog "\"a new file\"")
        if(NOT count EQUAL 1 OR NOT lines MATCHES "(to |, )${file}(,|$)")
            message(FATAL_ERROR "dist did not name ${file} on one line of its uncommitted "
                "changes; it said: ${error}")
        endif()
    endforeach()

elseif(CHECK MATCHES "^(worktree|submodule|read-only|changed)$")
    repository()
    plain_tarball(plain)
    set(repository "${scratch}/repository.git")
    if(CHECK STREQUAL "worktree")
        set(checkout "${scratch}/worktree")
        git(-C "${repository}" worktree add -q --detach "${checkout}" HEAD)
        set(build "${checkout}/build/dist")
    elseif(CHECK STREQUAL "submodule")
        set(checkout "${scratch}/superproject/sub")
        git(init -q "${scratch}/superproject")
        git(-C "${scratch}/superproject" -c protocol.file.allow=always
            submodule add -q "${repository}" sub)
        set(build "${checkout}/build/dist")
    elseif(CHECK STREQUAL "changed")
        # A file added, one changed and one deleted, which the tarball leaves out.
        set(checkout "${scratch}/changed")
        git(clone -q "${repository}" "${checkout}")
        file(WRITE "${checkout}/a new file" "")
        file(APPEND "${checkout}/README.md" "A change\n")
        file(REMOVE "${checkout}/HACKING.md")
        file(MAKE_DIRECTORY "${scratch}/elsewhere")
        file(CREATE_LINK "${scratch}/elsewhere" "${checkout}/build" SYMBOLIC)
        set(build "${checkout}/build/dist")
    else()
        set(checkout "${scratch}/read-only")
        git(clone -q "${repository}" "${checkout}")
        run(COMMAND chmod -R a-w "${checkout}")
        set(build "${scratch}/build")
        # Root writes whatever the modes say, but not without CAP_DAC_OVERRIDE.
        execute_process(COMMAND "${CMAKE_COMMAND}" -E touch "${checkout}/probe"
            RESULT_VARIABLE writable ERROR_QUIET)
        if(writable EQUAL 0)
            file(REMOVE "${checkout}/probe")
            require_program(SETPRIV setpriv util-linux)
            set(reader "${SETPRIV}" --bounding-set=-dac_override)
        endif()
    endif()
    # The commands run to the end, so that the tree is writable again to
    # be removed, and then say how they went.
    set(tests "^Dist\\.HoldsExactlyWhatGitTracks$")
    execute_process(
        COMMAND ${reader} "${CMAKE_COMMAND}" -S "${checkout}" -B "${build}" -G "${GENERATOR}"
                -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DSZEMELYI_SZAMOK_TESTS=dist
        OUTPUT_QUIET RESULT_VARIABLE configured)
    execute_process(COMMAND ${reader} "${CMAKE_COMMAND}" --build "${build}" --config Release
        --target dist OUTPUT_QUIET RESULT_VARIABLE built)
    execute_process(COMMAND ${reader} "${CTEST}" -C Release --no-tests=error --output-on-failure
        -R "${tests}" WORKING_DIRECTORY "${build}" RESULT_VARIABLE tested)
    if(CHECK STREQUAL "read-only")
        run(COMMAND chmod -R u+w "${checkout}")
    endif()
    succeeded("${configured};${built};${tested}" configure, build and test ${checkout})
    if(IS_DIRECTORY "${checkout}/.git" AND CHECK MATCHES "^(worktree|submodule)$")
        message(FATAL_ERROR "${checkout}/.git is a folder, not a file naming the repository")
    endif()
    same_bytes("${build}/${NAME}.tar.gz" "${plain}" "The tarball made in ${checkout}")

else()
    message(FATAL_ERROR "CHECK is git-configuration, failed-run, outside-a-checkout, "
        "missing-tools, dubious-ownership, uncommitted, worktree, submodule, read-only or "
        "changed, not \"${CHECK}\"")
endif()
