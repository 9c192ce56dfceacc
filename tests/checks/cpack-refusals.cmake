# What stops cpack, and leaves no package under the final name, or what it does not depend on:
# it makes the GENERATOR's package of the build's CPackConfig.cmake once more, into a scratch
# folder. Run with -DCPACK=... -DCONFIG=... -DGENERATOR=DEB|ZIP|RPM -DPACKAGE=... (the job's
# own package, made first) -DSOURCE_DIR=... -DGIT=... -DTOOLCHAIN=... (the build's toolchain
# file, if any) and -DCHECK= one of
#   bad-epoch          a SOURCE_DATE_EPOCH that is no whole number
#   glob-folder        a folder whose path holds a glob character, "rel[1]"
#   non-ascii-folder   a folder whose path has letters outside ASCII, in the C locale
#   changed-tree       a source tree that differs from its MANIFEST or from the commit that holds
#                      it, of which git cannot tell, or without git: the job's package otherwise
#   failing-tool       a tool that makes or finishes the package fails, loudly or quietly; an
#                      earlier run's package under the final name stays
#   no-normalizer      a zip without strip-nondeterminism
#   full-tmpdir        a TMPDIR on a full file system: the same bytes as the job's
#   future-release     a release dated after the clock: the same bytes, made a second later,
#                      and a warning where the manual pages show the configure's date
#   two-at-once        two cpacks at once in one folder: one waits, and the package is whole
#   path-characters    a folder whose path holds a character that a tool cannot take
#   killed             wherever cpack is killed, the final name holds the whole package or
#                      nothing: only a rename of a finished copy writes there (strace)
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

scratch_directory(scratch)
get_filename_component(name "${PACKAGE}" NAME)

# make_package(STATUS OUTPUT [cpack's -D or NAME=VALUE settings of the environment...]): cpack
# makes the package into ${out}, from an empty folder.
function(make_package status_variable output_variable)
    if(NOT DEFINED out)
        set(out "${scratch}/out")
    endif()
    file(REMOVE_RECURSE "${out}")
    set(defines ${ARGN})
    list(FILTER defines INCLUDE REGEX "^-D")
    list(TRANSFORM defines REPLACE "^-D" "-D;")
    set(environment ${ARGN})
    list(FILTER environment EXCLUDE REGEX "^-D")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env ${environment}
                "${CPACK}" -G ${GENERATOR} --config "${CONFIG}" -B "${out}" ${defines}
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    string(REGEX REPLACE "[ \n]+" " " output "${output}")
    set(${status_variable} "${status}" PARENT_SCOPE)
    set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

# packs_the_jobs_package([SETTING...]): cpack succeeds, and makes the job's package, byte for byte.
function(packs_the_jobs_package)
    make_package(status output ${ARGN})
    if(NOT DEFINED out)
        set(out "${scratch}/out")
    endif()
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cpack -G ${GENERATOR} with ${ARGN} failed in ${out}: ${output}")
    endif()
    run(COMMAND "${CMAKE_COMMAND}" -E compare_files "${out}/${name}" "${PACKAGE}")
endfunction()

# cpack_refuses(SAYS [SETTING...]): cpack fails, says SAYS (a regular expression), and leaves
# no package anywhere in its folder.
function(cpack_refuses says)
    make_package(status output ${ARGN})
    if(status EQUAL 0 OR NOT output MATCHES "${says}")
        message(FATAL_ERROR "cpack -G ${GENERATOR} with ${ARGN} gave status ${status} and "
            "said ${output}, not \"${says}\"")
    endif()
    if(NOT DEFINED out)
        set(out "${scratch}/out")
    endif()
    glob_escape(pattern "${out}")
    file(GLOB_RECURSE packages "${pattern}/*.deb*" "${pattern}/*.zip*" "${pattern}/*.rpm*")
    if(packages)
        message(FATAL_ERROR "cpack -G ${GENERATOR} with ${ARGN} failed, and left ${packages}")
    endif()
endfunction()

# fake_tool(NAME SCRIPT): a NAME on PATH in front of the real one that runs the shell SCRIPT.
function(fake_tool name script)
    file(REMOVE_RECURSE "${scratch}/bin")
    file(WRITE "${scratch}/bin/${name}" "#!/bin/sh\n${script}\n")
    file(CHMOD "${scratch}/bin/${name}" PERMISSIONS OWNER_READ OWNER_EXECUTE)
endfunction()

if(CHECK STREQUAL "bad-epoch")
    foreach(epoch abc "" -1 1.5)
        cpack_refuses("SOURCE_DATE_EPOCH is \"${epoch}\", not a whole number"
            "SOURCE_DATE_EPOCH=${epoch}")
    endforeach()

elseif(CHECK STREQUAL "glob-folder")
    set(out "${scratch}/rel[1]")
    cpack_refuses("takes the '\\[', '\\]', '\\*' or '\\?' in its path as a file pattern")

elseif(CHECK STREQUAL "non-ascii-folder")
    set(out "${scratch}/Letöltések")
    cpack_refuses("its path has letters outside ASCII, which only a UTF-8 locale can name"
        LC_ALL=C)

elseif(CHECK STREQUAL "changed-tree")
    # The sources as the release tarball holds them, with a MANIFEST as the dist job writes it,
    # in a folder of a larger git checkout, and built there on their own: whatever vouches for
    # them, the package is the job's; a change that it cannot vouch for stops cpack.
    require_program(GIT git git)
    set(ENV{GIT_CONFIG_NOSYSTEM} 1)
    set(ENV{GIT_CONFIG_GLOBAL} /dev/null)
    unset(ENV{GIT_CONFIG_COUNT})
    unset(ENV{GIT_CONFIG_PARAMETERS})
    set(tree "${scratch}/outer/vendored")
    file(COPY "${SOURCE_DIR}/" DESTINATION "${tree}" REGEX "/(build[^/]*|\\.git|MANIFEST)$" EXCLUDE)
    glob_escape(pattern "${tree}")
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${pattern}/*")
    list(SORT files)
    set(manifest "")
    foreach(file IN LISTS files)
        file(SHA256 "${tree}/${file}" sum)
        string(APPEND manifest "${sum}  ${file}\n")
    endforeach()
    file(WRITE "${tree}/MANIFEST" "${manifest}")
    set(toolchain "")
    if(TOOLCHAIN)
        set(toolchain "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
    endif()
    # Built as the job builds, whatever CMAKE_BUILD_TYPE the environment has, with what its
    # builder set: the Maintainer, the Packager and the release's time.
    run(COMMAND "${CMAKE_COMMAND}" -E env "SOURCE_DATE_EPOCH=${RELEASE_TIME}"
        "${CMAKE_COMMAND}" -S "${tree}" -B "${tree}/build" -DBUILD_TESTING=OFF ${toolchain}
        -DCMAKE_BUILD_TYPE=Release "-DCPACK_DEBIAN_PACKAGE_MAINTAINER=${MAINTAINER}"
        "-DSZEMELYI_SZAMOK_RPM_PACKAGER=${PACKAGER}" OUTPUT_QUIET)
    set(CONFIG "${tree}/build/CPackConfig.cmake")
    # The MANIFEST vouches for the tree, its build folder aside, but not for a changed, missing
    # or added file.
    packs_the_jobs_package()
    file(COPY_FILE "${tree}/README.md" "${scratch}/README.md")
    file(APPEND "${tree}/README.md" "changed\n")
    set(manifest_differs "differs from the release that its MANIFEST lists \\(unpack the \
tarball again\\), whose version [^ ]+ the package would carry: ")
    cpack_refuses("${manifest_differs}.*README\\.md")
    file(COPY_FILE "${scratch}/README.md" "${tree}/README.md")
    file(RENAME "${tree}/main.cpp" "${tree}/main.cc")
    cpack_refuses("${manifest_differs}.*< [0-9a-f]+ main\\.cpp --- > [0-9a-f]+ main\\.cc ")
    file(RENAME "${tree}/main.cc" "${tree}/main.cpp")
    # (The comparison's last tool, which fails here without a word.)
    fake_tool(diff "cat >/dev/null\nexit 2")
    cpack_refuses("${manifest_differs}CPack Error" "PATH=${scratch}/bin:$ENV{PATH}")
    # Without it, the tree is no commit's, though it lies in a git checkout.
    file(REMOVE "${tree}/MANIFEST")
    run(COMMAND "${GIT}" init -q "${scratch}/outer")
    cpack_refuses("git \\(1\\) cannot tell whether .*/vendored is a commit's files, nor is \
there a release tarball's MANIFEST; git says: error: pathspec '\\.' did not match")
    # Committed there, it is its commit, until a change.
    run(COMMAND "${GIT}" -C "${scratch}/outer" add vendored)
    run(COMMAND "${GIT}" -C "${scratch}/outer" -c user.name=Packager
        -c user.email=packager@example.org commit -q -m "The project, vendored")
    packs_the_jobs_package()
    file(APPEND "${tree}/README.md" "changed\n")
    cpack_refuses("differs from its commit \\(commit or stash these changes first\\), whose \
version [^ ]+ the package would carry: M vendored/README\\.md CPack Error")
    run(COMMAND "${GIT}" -C "${tree}" checkout -q README.md)
    # A git that cannot tell, here one that takes the clone for another user's, or no git at all,
    # stops it too.
    cpack_refuses("git \\(128\\) cannot tell whether .*/vendored is a commit's files.*safe\\.directory"
        GIT_TEST_ASSUME_DIFFERENT_OWNER=1)
    # One that the builder's own configuration, in the home folder, tells to trust it can tell.
    file(WRITE "${scratch}/home/.gitconfig" "[safe]\n\tdirectory = *\n")
    unset(ENV{GIT_CONFIG_GLOBAL})
    make_package(status output HOME=${scratch}/home GIT_TEST_ASSUME_DIFFERENT_OWNER=1)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cpack -G ${GENERATOR} failed in a trusted checkout: ${output}")
    endif()
    file(WRITE "${scratch}/without-git.cmake"
        "include([[${CONFIG}]])\nset(CPACK_SZEMELYI_SZAMOK_GIT GIT_EXECUTABLE-NOTFOUND)\n")
    set(CONFIG "${scratch}/without-git.cmake")
    cpack_refuses("git, which tells whether .*/vendored is its commit, is not installed \
\\(Debian/Ubuntu: apt-get install git\\)")

elseif(CHECK STREQUAL "two-at-once")
    # Two cpacks at once in the folder of an earlier one: the second waits for the first, and
    # the folder holds the job's whole package at the end.
    if(CMAKE_HOST_WIN32)
        skip("the two cpacks are started by a shell script")
    endif()
    make_package(status output)
    # (No ';' in the script, which would split it as a list.)
    execute_process(COMMAND sh -c [["$@" & first=$!
"$@"
second=$?
wait $first && exit $second]] sh "${CPACK}" -G ${GENERATOR} --config "${CONFIG}" -B "${scratch}/out"
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    string(REGEX MATCHALL "Another cpack is packing [^\n]*: waiting for it" waited "${output}")
    list(LENGTH waited waits)
    if(NOT status EQUAL 0 OR NOT waits EQUAL 1)
        message(FATAL_ERROR "two cpacks at once gave status ${status}, and ${waits} of them said "
            "that they waited for the other (the second starts long before the first ends): "
            "${output}")
    endif()
    run(COMMAND "${CMAKE_COMMAND}" -E compare_files "${scratch}/out/${name}" "${PACKAGE}")

elseif(CHECK STREQUAL "path-characters")
    # rpmbuild's %prep cannot take these in cpack's own folder, where dpkg-deb, CPack's zip and
    # strip-nondeterminism take every one: each is refused before any work, naming the
    # character and the tool; the rest gives the job's package, byte for byte.
    set(refused "")
    if(GENERATOR STREQUAL "RPM")
        set(refused "$" "(" ")" "'" "&")
    endif()
    foreach(character IN ITEMS "$" "(" ")" "'" "&" "#")
        set(out "${scratch}/a${character}b")
        if(character IN_LIST refused)
            string(REGEX REPLACE "[$()]" "\\\\\\0" pattern "${character}")
            cpack_refuses("rpmbuild cannot take the '${pattern}' in ")
        else()
            packs_the_jobs_package()
        endif()
    endforeach()

elseif(CHECK STREQUAL "failing-tool")
    if(CMAKE_HOST_WIN32)
        skip("the failing tools are shell scripts")
    endif()
    # The tool that finishes each kind of package, and how it may fail: with a status, with a
    # status of 0 and an error on standard error (as strip-nondeterminism does with a full
    # TMPDIR), and, where what it made is read back, doing nothing at all (in a time zone in
    # which CPack's own times are not the release's). rpmbuild, which makes the RPM package,
    # tells CPack its version first, and CPack sees that it made no package.
    set(tool_DEB dpkg-deb)
    set(tool_ZIP strip-nondeterminism)
    set(tool_RPM rpmbuild)
    set(says "${tool_${GENERATOR}}[^;]* (failed|left)")
    set(script "")
    if(GENERATOR STREQUAL "RPM")
        set(says "RPM package was not generated")
        find_program(RPMBUILD rpmbuild REQUIRED)
        set(script "case $1 in --version) exec '${RPMBUILD}' --version ;; esac\n")
    endif()
    set(failures "exit 1" "echo 'No space left on device' >&2")
    if(GENERATOR STREQUAL "ZIP")
        list(APPEND failures "exit 0")
    endif()
    foreach(failure IN LISTS failures)
        fake_tool(${tool_${GENERATOR}} "${script}${failure}")
        cpack_refuses("${says}" "PATH=${scratch}/bin:$ENV{PATH}" TZ=Pacific/Kiritimati)
    endforeach()
    # A run that fails removes only what it made: an earlier run's package under the final
    # name stays as it was.
    file(MAKE_DIRECTORY "${scratch}/earlier")
    file(COPY_FILE "${PACKAGE}" "${scratch}/earlier/${name}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env "PATH=${scratch}/bin:$ENV{PATH}" TZ=Pacific/Kiritimati
                "${CPACK}" -G ${GENERATOR} --config "${CONFIG}" -B "${scratch}/earlier"
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    if(status EQUAL 0)
        message(FATAL_ERROR "cpack -G ${GENERATOR} succeeded with a failing tool: ${output}")
    endif()
    run(COMMAND "${CMAKE_COMMAND}" -E compare_files "${scratch}/earlier/${name}" "${PACKAGE}")

elseif(CHECK STREQUAL "no-normalizer")
    # find_program searches again for a -NOTFOUND, and keeps OFF.
    cpack_refuses("strip-nondeterminism, which makes the zip the same whoever makes it, is not \
installed" -DSTRIP_NONDETERMINISM_COMMAND=OFF)

elseif(CHECK STREQUAL "future-release")
    # Made twice, a second apart, at a release time after the clock's, which a tool that only
    # clamps later times would leave to what it made now.
    foreach(run IN ITEMS first second)
        set(out "${scratch}/${run}")
        make_package(status output SOURCE_DATE_EPOCH=4000000000)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "cpack -G ${GENERATOR} failed at a later release time: ${output}")
        endif()
        # The packages that hold manual pages warn that the pages show another date.
        set(warning "SOURCE_DATE_EPOCH is of 2096-10-02, the manual page of [0-9-]+: set it")
        string(APPEND warning " for the configure too")
        if(GENERATOR STREQUAL "ZIP" AND output MATCHES "SOURCE_DATE_EPOCH is of"
                OR NOT GENERATOR STREQUAL "ZIP" AND NOT output MATCHES "${warning}")
            message(FATAL_ERROR "cpack -G ${GENERATOR} at SOURCE_DATE_EPOCH=4000000000 said "
                "${output}; the manual pages' warning is that of a package with pages: "
                "\"${warning}\"")
        endif()
        execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
    endforeach()
    run(COMMAND "${CMAKE_COMMAND}" -E compare_files "${scratch}/first/${name}"
        "${scratch}/second/${name}")

elseif(CHECK STREQUAL "full-tmpdir")
    # A file system with no room left, mounted in namespaces of cpack's own.
    require_program(UNSHARE unshare util-linux)
    execute_process(COMMAND "${UNSHARE}" -rm true RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0)
        skip("unshare -rm cannot make a user and mount namespace here")
    endif()
    file(MAKE_DIRECTORY "${scratch}/full")
    # (No ';' in the script, which would split it as a list.)
    packs_the_jobs_package("${UNSHARE}" -rm sh -c [[d=$1
shift
mount -t tmpfs -o size=16k tmpfs "$d" && dd if=/dev/zero of="$d/fill" bs=1k 2>/dev/null
TMPDIR=$d exec "$@"]] sh "${scratch}/full")

elseif(CHECK STREQUAL "killed")
    # However it is killed, the final name holds nothing or the whole package, if no process
    # ever writes there: the package comes to it whole, by a rename of a finished copy.
    require_program(STRACE strace strace)
    # As a regular expression, which the folder's path may hold characters of.
    string(REGEX REPLACE "([][.*+?^$()|\\])" "\\\\\\1" final "\"${scratch}/out/${name}\"")
    set(trace "${scratch}/trace")
    make_package(status output "${STRACE}" -f -qq -o "${trace}"
        -e trace=open,openat,creat,truncate,rename,renameat,renameat2,link,linkat)
    file(STRINGS "${trace}" calls REGEX "${final}")
    list(FILTER calls INCLUDE REGEX "rename[a-z0-9]*\\([^\n]*\\.partial\", [^\n]*${final}")
    if(NOT status EQUAL 0 OR NOT calls)
        message(FATAL_ERROR "cpack (status ${status}) did not rename a finished copy to ${final}")
    endif()
    file(STRINGS "${trace}" calls REGEX "${final}")
    list(FILTER calls INCLUDE REGEX "(open|openat|creat|truncate)\\(")
    list(FILTER calls INCLUDE REGEX "creat|truncate|O_WRONLY|O_RDWR|O_CREAT|O_TRUNC")
    if(calls)
        string(REPLACE ";" "\n" calls "${calls}")
        message(FATAL_ERROR "cpack writes into its package's final name:\n${calls}")
    endif()

else()
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
