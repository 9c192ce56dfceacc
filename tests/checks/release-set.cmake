# Checks of a release's set, by -DCHECK:
#   set            the set that the release job made in OUT: SHA256SUMS lists, as sha256sum
#                  writes it, exactly the artefacts that LISTING (release.files) names, in that
#                  order, sha256sum finds each of them with its sum, and OUT holds no other
#                  tarball, package or zip
#   missing-tools  the release target's own script, SCRIPT, on a machine whose rpmbuild and
#                  Wine are missing, names them and makes nothing
#   cmake -DCHECK=... -DOUT=... -DLISTING=... -DSCRIPT=... -DCHANGELOG=... -P release-set.cmake
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

if(CHECK STREQUAL "missing-tools")
    # A PATH with the set's other tools, and with none of these two.
    scratch_directory(scratch)
    file(MAKE_DIRECTORY "${scratch}/bin" "${scratch}/out")
    foreach(tool IN ITEMS dpkg-shlibdeps i686-w64-mingw32-g++-posix strip-nondeterminism)
        find_program(found ${tool} NO_CACHE REQUIRED)
        file(CREATE_LINK "${found}" "${scratch}/bin/${tool}" SYMBOLIC)
        unset(found)
    endforeach()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PATH=${scratch}/bin"
        "${CMAKE_COMMAND}" -DOUT=${scratch}/out -P "${SCRIPT}"
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    string(REGEX REPLACE "[ \n]+" " " output "${output}")
    set(says "release: the set needs rpmbuild, wine, which this machine lacks (Debian/Ubuntu: ")
    string(APPEND says "apt-get install rpm wine wine32:i386); no artefact was made")
    string(FIND "${output}" "${says}" at)
    if(status EQUAL 0 OR at EQUAL -1)
        message(FATAL_ERROR "without rpmbuild and Wine the release gave status ${status} and said "
            "${output}, not \"${says}\"")
    endif()
    check_files("${scratch}/out")

elseif(CHECK STREQUAL "set")
    changelog_version(version "${CHANGELOG}")
    capture(architecture COMMAND dpkg --print-architecture)
    capture(machine COMMAND uname -m)
    string(STRIP "${architecture}" architecture)
    string(STRIP "${machine}" machine)
    expected_file(names "${LISTING}" VERSION "${version}" ARCHITECTURE "${architecture}"
        MACHINE "${machine}")
    string(REGEX REPLACE "\n$" "" names "${names}")
    string(REPLACE "\n" ";" names "${names}")

    if(NOT EXISTS "${OUT}/SHA256SUMS")
        message(FATAL_ERROR "${OUT} holds no SHA256SUMS: make the set first "
            "(cmake --build --preset release)")
    endif()
    file(READ "${OUT}/SHA256SUMS" sums)
    string(REGEX MATCHALL "[^\n]*\n" lines "${sums}")
    set(listed "")
    foreach(line IN LISTS lines)
        set(sum "")
        if(line MATCHES "^([0-9a-f]+)  ([^\n]+)\n$")
            set(sum "${CMAKE_MATCH_1}")
            list(APPEND listed "${CMAKE_MATCH_2}")
        endif()
        string(LENGTH "${sum}" length)
        if(NOT length EQUAL 64)
            message(FATAL_ERROR "SHA256SUMS holds the line \"${line}\", not a SHA-256 sum and "
                "a name as sha256sum writes them")
        endif()
    endforeach()
    if(NOT listed STREQUAL names OR NOT sums MATCHES "\n$")
        message(FATAL_ERROR "SHA256SUMS lists\n  ${listed}\nnot, as ${LISTING} has it,\n  ${names}")
    endif()
    run(COMMAND sha256sum --check --strict SHA256SUMS WORKING_DIRECTORY "${OUT}")
    glob_escape(pattern "${OUT}")
    file(GLOB present RELATIVE "${OUT}" "${pattern}/*.tar.gz" "${pattern}/*.deb" "${pattern}/*.rpm"
        "${pattern}/*.zip")
    check_same("the artefacts in ${OUT}" present names)
    message(STATUS "SHA256SUMS: ${names}")

else()
    message(FATAL_ERROR "CHECK is set or missing-tools, not \"${CHECK}\"")
endif()
