# Checks of the source tarball of a release.
#   cmake -DCHECK=... -DTARBALL=FILE.tar.gz -DNAME=folder -DSOURCE_DIR=... -P dist.cmake
#   files      the tarball is git archive of the commit checked out in SOURCE_DIR: one
#              folder, NAME, with exactly the files that git tracks there, each the
#              commit's bytes, of mode 0644 or 0755 and owned by root, and dated by the
#              commit, and the commit's id in its header
#   distcheck  unpacked in a scratch folder outside any git work tree, the tarball
#              configures with no preset, builds, passes its tests, those of each of the
#              program's suites among them, and installs the program and its documents
#              under a scratch prefix, where the installed program writes the heading and
#              the verdict; where a test of the tarball skipped, so does this check
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

if(NOT EXISTS "${TARBALL}")
    message(FATAL_ERROR "${TARBALL} was not made: build the dist target first")
endif()

# The suites of the program's tests, each of which the tarball's test job must run.
set(suites Beolvasas Eldontes Kiiras ProgramMain Program Install ManualPage Format Presets Build)

# checked(DIRECTORY): what the distcheck left in DIRECTORY: the tests that ran, what it
# installed under DIRECTORY/prefix, and what the installed program wrote.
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
    installed_files(files)
    check_files("${directory}/prefix" ${files})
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
    capture(tracked COMMAND git -C "${SOURCE_DIR}" -c core.quotePath=false
        ls-tree -r --name-only HEAD)
    string(REGEX REPLACE "\n$" "" tracked "${tracked}")
    string(REPLACE "\n" ";" tracked "${tracked}")
    set(members ${tracked})
    list(TRANSFORM members PREPEND "${NAME}/")
    check_files("${directory}" ${members})
    # Files 0644 or 0755 and folders 0755, owned by root, whatever the builder's tar.umask.
    capture(listing COMMAND tar -tvzf "${TARBALL}" --numeric-owner)
    string(REGEX MATCHALL "[^\n]+" entries "${listing}")
    foreach(entry IN LISTS entries)
        if(NOT entry MATCHES "^(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x) 0/0 ")
            message(FATAL_ERROR "the tarball holds ${entry}")
        endif()
    endforeach()
    # The commit's own bytes: a tarball left by an earlier commit, by a run
    # cut short or by one that packed the checkout's files, holds others.
    scratch_directory(commit .commit)
    run(COMMAND git -C "${SOURCE_DIR}" archive --format=tar "--output=${commit}.tar" HEAD)
    extract("${commit}.tar" "${commit}")
    check_bytes("${directory}/${NAME}" "${commit}" ${tracked})
    # Each member is dated by the commit, and the tarball names it.
    capture(time COMMAND git -C "${SOURCE_DIR}" log -1 --format=%ct HEAD)
    string(STRIP "${time}" time)
    check_dated(members "${directory}" ${time})
    capture(head COMMAND git -C "${SOURCE_DIR}" rev-parse HEAD)
    # (git reads the first block alone, and would end gzip early. git 2.39 says there is no id
    # when it runs in a folder whose path is longer than 128 bytes: getcwd's ERANGE is left
    # for its strtol to find.)
    run(COMMAND gzip -dc "${TARBALL}" OUTPUT_FILE "${directory}.tar")
    capture(named COMMAND git get-tar-commit-id INPUT_FILE "${directory}.tar"
        WORKING_DIRECTORY /)
    if(NOT named STREQUAL head)
        message(FATAL_ERROR "The tarball names the commit ${named}, not HEAD, ${head}")
    endif()
    list(LENGTH tracked count)
    message(STATUS "${count} files, exactly those that git tracks, with their bytes and the "
        "commit's time")

elseif(CHECK STREQUAL "distcheck")
    # As a distribution's build helper would: a plain configure, which must build the
    # optimized program, run in the unpacked tree, where git cannot find the clone that the
    # scratch folder is in.
    scratch_directory(directory)
    extract("${TARBALL}" "${directory}")
    set(ENV{GIT_CEILING_DIRECTORIES} "${directory}")
    set(tree "${directory}/${NAME}")
    run(COMMAND "${CMAKE_COMMAND}" -S . -B build
        -DSZEMELYI_SZAMOK_EXPECT=optimized -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
        WORKING_DIRECTORY "${tree}")
    run(COMMAND "${CMAKE_COMMAND}" --build build -j 8 WORKING_DIRECTORY "${tree}")
    run(COMMAND "${CMAKE_CTEST_COMMAND}" --test-dir build -j 8 --output-on-failure
        --output-junit "${directory}/tests.xml" WORKING_DIRECTORY "${tree}")
    run(COMMAND "${CMAKE_COMMAND}" --install build --prefix "${directory}/prefix"
        WORKING_DIRECTORY "${tree}")
    run(COMMAND "${directory}/prefix/bin/szemelyi_szamok" OUTPUT_FILE "${directory}/output")
    checked("${directory}")

else()
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
