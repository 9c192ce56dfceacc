# Checks the set that the release job made in OUT: SHA256SUMS lists, as sha256sum writes it,
# exactly the artefacts that release.files names, in that order; sha256sum finds each of them
# with its sum; OUT holds nothing else; and each package is the bytes that its own job made in
# WORK/NAME/build/JOB.
#   cmake -DOUT=... -DWORK=... -P release-set.cmake
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

capture(architecture COMMAND dpkg --print-architecture)
capture(machine COMMAND uname -m)
string(STRIP "${architecture}" architecture)
string(STRIP "${machine}" machine)
expected_file(names "${CMAKE_CURRENT_LIST_DIR}/release.files" ARCHITECTURE "${architecture}"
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
    message(FATAL_ERROR "SHA256SUMS lists\n  ${listed}\nnot, as release.files has it,\n  ${names}")
endif()
run(COMMAND sha256sum --check --strict SHA256SUMS WORKING_DIRECTORY "${OUT}")
# Nothing else: a release manager uploads the folder.
check_files("${OUT}" ${names} SHA256SUMS)
# Each is its own job's package, which that job's checks hold to its listings.
foreach(job IN ITEMS deb:deb rpm:rpm windows:zip)
    string(REPLACE ":" ";" job "${job}")
    list(GET job 0 folder)
    list(GET job 1 extension)
    file(GLOB package "${WORK}/*/build/${folder}/*.${extension}")
    if(NOT package)
        message(FATAL_ERROR "the ${folder} job made no .${extension} in ${WORK}")
    endif()
    get_filename_component(name "${package}" NAME)
    get_filename_component(folder "${package}" DIRECTORY)
    check_bytes("${OUT}" "${folder}" ${name})
endforeach()
message(STATUS "SHA256SUMS: ${names}")

