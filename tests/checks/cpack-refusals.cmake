# What stops cpack, and leaves no package under the final name, or what it does not depend on:
# it makes the GENERATOR's package of the build's CPackConfig.cmake once more, into a scratch
# folder. Run with -DCPACK=... -DCONFIG=... -DGENERATOR=DEB|ZIP|RPM -DPACKAGE=... (the job's
# own package, made first) -DSOURCE_DIR=... -DGIT=... and -DCHECK= one of
#   bad-epoch          a SOURCE_DATE_EPOCH that is no whole number
#   glob-folder        a folder whose path holds a glob character, "rel[1]"
#   non-ascii-folder   a folder whose path has letters outside ASCII, in the C locale
#   changed-tree       a source tree that differs from its commit, or of which git cannot tell
#   failing-tool       a tool that finishes the package fails, loudly or quietly
#   no-normalizer      a zip without strip-nondeterminism
#   full-tmpdir        a TMPDIR on a full file system: the same bytes as the job's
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
    require_program(GIT git git)
    run(COMMAND "${GIT}" clone -q "${SOURCE_DIR}" "${scratch}/source")
    file(APPEND "${scratch}/source/main.cpp" "// changed\n")
    # The build's configuration, but for its source folder, which is that clone.
    file(READ "${CONFIG}" config)
    string(REGEX REPLACE "(CPACK_SZEMELYI_SZAMOK_SOURCE_DIR )\"[^\"]*\"" "\\1\"${scratch}/source\""
        config "${config}")
    set(CONFIG "${scratch}/CPackConfig.cmake")
    file(WRITE "${CONFIG}" "${config}")
    cpack_refuses("differs from its commit, whose version [^ ]+ the package would carry, or git \
\\(status 0\\) cannot tell; commit or stash these changes first: M main.cpp")
    # A git that cannot tell, here one that takes the clone for another user's, stops it too.
    run(COMMAND "${GIT}" -C "${scratch}/source" checkout -q main.cpp)
    cpack_refuses("or git \\(status [1-9][0-9]*\\) cannot tell; .*safe\\.directory"
        GIT_TEST_ASSUME_DIFFERENT_OWNER=1)

elseif(CHECK STREQUAL "failing-tool")
    if(CMAKE_HOST_WIN32)
        skip("the failing tools are shell scripts")
    endif()
    # The tool that finishes each kind of package, and how it may fail: with a status, with a
    # status of 0 and an error on standard error (as strip-nondeterminism does with a full
    # TMPDIR), and, where what it made is read back, doing nothing at all (in a time zone in
    # which CPack's own times are not the release's).
    set(tool_DEB dpkg-deb)
    set(tool_ZIP strip-nondeterminism)
    set(tool_RPM rpm2cpio)
    set(failures "exit 1" "echo 'No space left on device' >&2")
    if(GENERATOR STREQUAL "ZIP")
        list(APPEND failures "exit 0")
    endif()
    foreach(failure IN LISTS failures)
        fake_tool(${tool_${GENERATOR}} "${failure}")
        cpack_refuses("${tool_${GENERATOR}}[^;]* (failed|left)"
            "PATH=${scratch}/bin:$ENV{PATH}" TZ=Pacific/Kiritimati)
    endforeach()

elseif(CHECK STREQUAL "no-normalizer")
    # find_program searches again for a -NOTFOUND, and keeps OFF.
    cpack_refuses("strip-nondeterminism, which makes the zip the same whoever makes it, is not \
installed" -DSTRIP_NONDETERMINISM_COMMAND=OFF)

elseif(CHECK STREQUAL "full-tmpdir")
    # A file system with no room left, mounted in namespaces of cpack's own.
    require_program(UNSHARE unshare util-linux)
    execute_process(COMMAND "${UNSHARE}" -rm true RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0)
        skip("unshare -rm cannot make a user and mount namespace here")
    endif()
    file(MAKE_DIRECTORY "${scratch}/full")
    # (No ';' in the script, which would split it as a list.)
    make_package(status output "${UNSHARE}" -rm sh -c [[d=$1
shift
mount -t tmpfs -o size=16k tmpfs "$d" && dd if=/dev/zero of="$d/fill" bs=1k 2>/dev/null
TMPDIR=$d exec "$@"]] sh "${scratch}/full")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cpack -G ${GENERATOR} failed with a full TMPDIR: ${output}")
    endif()
    run(COMMAND "${CMAKE_COMMAND}" -E compare_files "${scratch}/out/${name}" "${PACKAGE}")

elseif(CHECK STREQUAL "killed")
    # However it is killed, the final name holds nothing or the whole package, if no process
    # ever writes there: the package comes to it whole, by a rename of a finished copy.
    require_program(STRACE strace strace)
    set(final "\"${scratch}/out/${name}\"")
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
