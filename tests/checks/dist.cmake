# Checks of the source tarball that the dist job makes.
#   cmake -DCHECK=... -DTARBALL=FILE.tar.gz -DNAME=folder -DSOURCE_DIR=...
#         [-DGIT=git] -P dist.cmake
#   files      the tarball is git archive of the commit checked out in SOURCE_DIR: one
#              folder, NAME, with exactly the files that git tracks there, each the
#              commit's bytes and dated by the commit, and the commit's id in its header
#   distcheck  the distcheck target of a build of SOURCE_DIR in a scratch folder makes the
#              job's tarball again, byte for byte, which, unpacked, builds, runs and passes
#              its tests, those of each of the program's suites among them, installs the
#              program and its documents under the scratch prefix, and the installed
#              program writes the heading and the verdict; where a test of the tarball
#              skipped, so does this check
#   distribution  the job's tarball, built in a scratch folder as a hardened distribution
#              builds it: with its g++ (tests/compilers/g++-hardened) and warnings as
#              errors, passes the same
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

if(NOT EXISTS "${TARBALL}")
    message(FATAL_ERROR "${TARBALL} was not made: build the dist target first")
endif()

# The suites of the program's tests, each of which the tarball's test job must run.
set(suites Beolvasas Eldontes Kiiras ProgramMain Program Install ManualPage Hardening Release
    Format Build Configure)

# checked(DIRECTORY): what distcheck.cmake left in DIRECTORY: the tests that ran, what it
# installed under DIRECTORY/prefix, and what the installed program wrote when distcheck ran it.
function(checked directory)
    # Each test as CTest's JUnit file has it: its name, whether it ran, and the element that
    # follows, which says why a test that did not run did not.
    file(READ "${directory}/tests.xml" results)
    string(REGEX MATCHALL "<testcase name=\"[^\"]*\"[^>]* status=\"[a-z]*\">[\n\t]*<[a-z]*"
        cases "${results}")
    set(ran "")
    set(skipped "")
    set(failed "")
    foreach(case IN LISTS cases)
        string(REGEX MATCH "^<testcase name=\"([^\"]*)\"" test "${case}")
        set(test "${CMAKE_MATCH_1}")
        if(case MATCHES " status=\"run\">")
            list(APPEND ran "${test}")
        elseif(case MATCHES " status=\"notrun\">[\n\t]*<skipped$")
            list(APPEND skipped "${test}")
        else()
            list(APPEND failed "${test}")
        endif()
    endforeach()
    if(failed OR NOT ran)
        message(FATAL_ERROR "Of the tarball's tests these did not pass: ${failed}; these ran: "
            "${ran}")
    endif()
    foreach(suite IN LISTS suites)
        set(of_suite ${ran})
        list(FILTER of_suite INCLUDE REGEX "^${suite}\\.")
        if(NOT of_suite)
            message(FATAL_ERROR "No test of the suite ${suite} ran in the tarball's build: ${ran}")
        endif()
    endforeach()
    check_files("${directory}/prefix" bin/szemelyi_szamok
        share/man/man1/szemelyi_szamok.1.gz share/man/hu/man1/szemelyi_szamok.1.gz
        share/doc/szemelyi-szamok/README.md share/doc/szemelyi-szamok/changelog.gz
        share/doc/szemelyi-szamok/copyright)
    file(READ "${directory}/output" got HEX)
    string(HEX "${linux_output}" wanted)
    if(NOT got STREQUAL wanted)
        message(FATAL_ERROR "The installed program wrote the bytes ${got}, not ${wanted}")
    endif()
    if(skipped)
        skip("the tarball's build skipped ${skipped}")
    endif()
endfunction()

if(CHECK STREQUAL "files")
    scratch_directory(directory)
    extract("${TARBALL}" "${directory}")
    capture(tracked COMMAND "${GIT}" -C "${SOURCE_DIR}" -c core.quotePath=false
        ls-tree -r --name-only HEAD)
    string(REGEX REPLACE "\n$" "" tracked "${tracked}")
    string(REPLACE "\n" ";" tracked "${tracked}")
    set(members ${tracked})
    list(TRANSFORM members PREPEND "${NAME}/")
    check_files("${directory}" ${members})
    # The commit's own bytes: a tarball left by an earlier commit, by a run
    # cut short or by one that packed the checkout's files, holds others.
    scratch_directory(commit .commit)
    run(COMMAND "${GIT}" -C "${SOURCE_DIR}" archive --format=tar "--output=${commit}.tar" HEAD)
    extract("${commit}.tar" "${commit}")
    check_bytes("${directory}/${NAME}" "${commit}" ${tracked})
    # Each member is dated by the commit, and the tarball names it.
    capture(time COMMAND "${GIT}" -C "${SOURCE_DIR}" log -1 --format=%ct HEAD)
    string(STRIP "${time}" time)
    check_dated(members "${directory}" ${time})
    capture(head COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse HEAD)
    # (git reads the first block alone, and would end gzip early. git 2.39 says there is no id
    # when it runs in a folder whose path is longer than 128 bytes: getcwd's ERANGE is left
    # for its strtol to find.)
    run(COMMAND gzip -dc "${TARBALL}" OUTPUT_FILE "${directory}.tar")
    capture(named COMMAND "${GIT}" get-tar-commit-id INPUT_FILE "${directory}.tar"
        WORKING_DIRECTORY /)
    if(NOT named STREQUAL head)
        message(FATAL_ERROR "The tarball names the commit ${named}, not HEAD, ${head}")
    endif()
    list(LENGTH tracked count)
    message(STATUS "${count} files, exactly those that git tracks, with their bytes and the "
        "commit's time")

elseif(CHECK STREQUAL "distcheck")
    # The distcheck target, as a builder runs it, of a build of its own: its dist makes the
    # tarball again there, which must be the job's, byte for byte, and distcheck checks that.
    configure_alone(build)
    run(COMMAND "${CMAKE_COMMAND}" --build "${build}" --target distcheck)
    run(COMMAND "${CMAKE_COMMAND}" -E compare_files "${build}/${NAME}.tar.gz" "${TARBALL}")
    checked("${build}/distcheck")

elseif(CHECK STREQUAL "distribution")
    # The job's tarball, built as a distribution builds it: with its own compiler, hardened,
    # and its own flags: warnings as errors, and the compile commands written down, which the
    # tests read.
    scratch_directory(directory)
    run(COMMAND "${CMAKE_COMMAND}" -E env
        "CXX=${CMAKE_CURRENT_LIST_DIR}/../compilers/g++-hardened" CXXFLAGS=-Werror
        CMAKE_EXPORT_COMPILE_COMMANDS=ON
        "${CMAKE_COMMAND}" -DTARBALL=${TARBALL} -DNAME=${NAME} -DSCRATCH=${directory}
        -P "${CMAKE_CURRENT_LIST_DIR}/../../cmake/scripts/distcheck.cmake")
    checked("${directory}")

else()
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
