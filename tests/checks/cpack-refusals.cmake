# What stops cpack, and leaves no package under the final name, or what it does not depend on:
# it makes the GENERATOR's package of the build's CPackConfig.cmake once more, into a scratch
# folder. Run with -DCPACK=... -DCONFIG=... -DGENERATOR=DEB|ZIP|RPM -DPACKAGE=... (the job's
# own package, made first) and -DCHECK= one of
#   bad-epoch          a SOURCE_DATE_EPOCH that is no whole number
#   glob-folder        a folder whose path holds a glob character, "rel[1]"
#   non-ascii-folder   a folder whose path has letters outside ASCII, in the C locale
#   no-tools           a .deb or .rpm without the tools that make it
#   failing-tool       a tool that makes or finishes the package fails, loudly or quietly; an
#                      earlier run's package under the final name stays
#   no-normalizer      a zip without strip-nondeterminism
#   full-tmpdir        a TMPDIR on a full file system: the same bytes as the job's
#   path-characters    a folder whose path holds a character that a tool cannot take
#   killed             wherever cpack is killed, the final name holds the whole package or
#                      nothing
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

elseif(CHECK STREQUAL "no-tools")
    # As the configure leaves the tool where it finds none.
    file(WRITE "${scratch}/without-tools.cmake" "include([[${CONFIG}]])
set(CPACK_SZEMELYI_SZAMOK_${GENERATOR}_TOOLS CPACK_SZEMELYI_SZAMOK_${GENERATOR}_TOOLS-NOTFOUND)\n")
    set(CONFIG "${scratch}/without-tools.cmake")
    cpack_refuses("A ${GENERATOR} package needs [^,]*, which the configure did not find: install \
it, then configure again")

elseif(CHECK STREQUAL "path-characters")
    # rpmbuild's %prep cannot take these in cpack's own folder: each is refused before any work,
    # naming the character and the tool. dpkg-deb, CPack's zip and strip-nondeterminism take
    # every one, and rpmbuild a '#': a folder with all that the tool takes gives the job's
    # package, byte for byte.
    set(taken "$" "(" ")" "'" "&" "#")
    if(GENERATOR STREQUAL "RPM")
        set(taken "#")
        foreach(character IN ITEMS "$" "(" ")" "'" "&")
            set(out "${scratch}/a${character}b")
            string(REGEX REPLACE "[$()]" "\\\\\\0" pattern "${character}")
            cpack_refuses("rpmbuild cannot take the '${pattern}' in ")
        endforeach()
    endif()
    list(JOIN taken "" taken)
    set(out "${scratch}/a${taken}b")
    packs_the_jobs_package()

elseif(CHECK STREQUAL "failing-tool")
    if(CMAKE_HOST_WIN32)
        skip("the failing tools are shell scripts")
    endif()
    # The tool that finishes each kind of package, and how it may fail: with a status, and with
    # a status of 0 and an error on standard error (as strip-nondeterminism does with a full
    # TMPDIR). rpmbuild, which makes the RPM package, tells CPack its version first, and CPack
    # sees that it made no package.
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
    foreach(failure IN ITEMS "exit 1" "echo 'No space left on device' >&2")
        fake_tool(${tool_${GENERATOR}} "${script}${failure}")
        cpack_refuses("${says}" "PATH=${scratch}/bin:$ENV{PATH}")
    endforeach()
    # A run that fails removes only what it made: an earlier run's package under the final
    # name stays as it was.
    file(MAKE_DIRECTORY "${scratch}/earlier")
    file(COPY_FILE "${PACKAGE}" "${scratch}/earlier/${name}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env "PATH=${scratch}/bin:$ENV{PATH}"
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
    # Killed wherever it may be, cpack leaves nothing or the job's whole package under the final
    # name: killed as it, or a tool that it runs, writes into that name, and killed by a
    # stand-in for the tool that finishes the package, while the package is unfinished. strace
    # holds back the first call that would write into the name (-P: a call on that path, by its
    # name or by a descriptor open on it; -f: the tools' calls too) long after timeout kills
    # strace, which takes cpack with it; a call that is never made holds nothing back, and cpack
    # ends as it would.
    require_program(STRACE strace strace)
    require_program(TIMEOUT timeout coreutils)
    # As the kernel names a descriptor's file.
    get_filename_component(scratch "${scratch}" REALPATH)
    set(out "${scratch}/out")
    set(final "${out}/${name}")
    set(writes write,pwrite64,writev,pwritev,pwritev2,copy_file_range,sendfile,splice,ftruncate)
    make_package(status output "${TIMEOUT}" -s KILL 30 "${STRACE}" -f -qq -o /dev/null
        --seccomp-bpf -e trace=${writes} -P "${final}" -e inject=${writes}:delay_enter=300s)
    # whole_or_nothing(HOW): the final name holds nothing or the job's package after cpack was
    # killed as HOW says.
    function(whole_or_nothing how)
        if(EXISTS "${final}")
            execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${final}" "${PACKAGE}"
                RESULT_VARIABLE different)
            if(NOT different EQUAL 0)
                message(FATAL_ERROR "cpack killed ${how} left ${final}, which is not the job's "
                    "package")
            endif()
        endif()
    endfunction()
    whole_or_nothing("as it wrote into its package's final name")
    set(tool_DEB dpkg-deb)
    set(tool_ZIP strip-nondeterminism)
    set(tool_RPM rpmbuild)
    set(script "")
    if(GENERATOR STREQUAL "RPM")
        find_program(RPMBUILD rpmbuild REQUIRED)
        set(script "case $1 in --version) exec '${RPMBUILD}' --version ;; esac\n")
    endif()
    fake_tool(${tool_${GENERATOR}} "${script}kill -KILL $PPID\nexit 1")
    make_package(status output "PATH=${scratch}/bin:$ENV{PATH}")
    if(status EQUAL 0)
        message(FATAL_ERROR "cpack was not killed by the ${tool_${GENERATOR}} that kills it")
    endif()
    whole_or_nothing("while ${tool_${GENERATOR}} finished the package")

else()
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
