# Checks the set that the release job made in OUT: SHA256SUMS lists, as sha256sum writes it,
# exactly the artefacts that LISTING (release.files) names, in that order, sha256sum finds each
# of them with its sum, and OUT holds no other tarball, package or zip.
#   cmake -DOUT=... -DLISTING=... -DCHANGELOG=... -P release-set.cmake
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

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
    message(FATAL_ERROR "${OUT} holds no SHA256SUMS: make the set first (cmake --build --preset "
        "release)")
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
        message(FATAL_ERROR "SHA256SUMS holds the line \"${line}\", not a SHA-256 sum and a name "
            "as sha256sum writes them")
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
