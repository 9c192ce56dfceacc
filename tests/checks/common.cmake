# What the checks of the project's products share. Each check is a CTest
# test that runs one script of this folder with cmake -P; the script includes
# this file first.
#
# A check whose tool is missing is skipped: skip() names the tool and its
# package, and run.sh, which runs each check, then ends with the status 77,
# which the test's SKIP_RETURN_CODE takes for a skip. With the environment
# variable SZEMELYI_SZAMOK_NO_SKIP set to anything but empty, as CI sets it,
# every such skip fails instead, so that no check can pass by not running.
cmake_minimum_required(VERSION 3.25)

# The tools that the checks run speak English, whatever the builder's language: a UTF-8
# locale without translations, and no LANGUAGE, which gettext would follow in any locale but
# C. A check that means another locale names it whole, LC_ALL and LANGUAGE.
set(ENV{LC_ALL} C.UTF-8)
unset(ENV{LANGUAGE})

# What the program writes on every run: the heading, one line end, the verdict.
set(linux_output "Szemelyi szamok\nNINCS ferfi")
set(windows_output "Szemelyi szamok\r\nNINCS ferfi")

# skip(REASON...): skips the check, or fails it under SZEMELYI_SZAMOK_NO_SKIP.
# It writes the reason into the file that run.sh names, and stops.
function(skip)
    string(CONCAT reason ${ARGN})
    if(NOT "$ENV{SZEMELYI_SZAMOK_NO_SKIP}" STREQUAL "")
        message(FATAL_ERROR "${reason}, and SZEMELYI_SZAMOK_NO_SKIP forbids skipping")
    endif()
    if(NOT "$ENV{SZEMELYI_SZAMOK_SKIP_MARK}" STREQUAL "")
        file(WRITE "$ENV{SZEMELYI_SZAMOK_SKIP_MARK}" "${reason}\n")
    endif()
    message(FATAL_ERROR "Skipped: ${reason}")
endfunction()

# require_program(VARIABLE NAME PACKAGE): finds the program NAME, or skips the
# check, naming the Debian package that has it.
macro(require_program variable name package)
    find_program(${variable} ${name})
    if(NOT ${variable})
        skip("${name} is not installed (Debian/Ubuntu: apt-get install ${package})")
    endif()
endmacro()

# succeeded(STATUSES COMMAND...): fails the check unless every stage of the
# command, whose statuses execute_process gave, succeeded.
function(succeeded statuses)
    foreach(status IN LISTS statuses)
        if(NOT status EQUAL 0)
            string(REPLACE ";" " " command "${ARGN}")
            message(FATAL_ERROR "`${command}` failed: ${statuses}")
        endif()
    endforeach()
endfunction()

# run(COMMAND...): runs a command, and fails the check unless it succeeds.
# Its output goes to the test's log. With several COMMAND groups it is a
# pipeline, and every stage must succeed.
function(run)
    execute_process(${ARGN} RESULTS_VARIABLE statuses)
    succeeded("${statuses}" ${ARGN})
endfunction()

# capture(VARIABLE COMMAND...): runs a command that must succeed, and sets
# VARIABLE to what it wrote to standard output. With several COMMAND groups
# it is a pipeline, and every stage must succeed.
function(capture variable)
    execute_process(${ARGN} OUTPUT_VARIABLE output RESULTS_VARIABLE statuses)
    succeeded("${statuses}" ${ARGN})
    set(${variable} "${output}" PARENT_SCOPE)
endfunction()

# check_output(EXPECTED COMMAND...): the command exits with status 0 and
# writes exactly EXPECTED to standard output, byte for byte.
function(check_output expected)
    # Through a file: execute_process would drop the CR of each CR LF.
    set(file "${CMAKE_CURRENT_BINARY_DIR}/scratch/${TEST_NAME}.output")
    file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/scratch")
    execute_process(COMMAND ${ARGN} OUTPUT_FILE "${file}" RESULT_VARIABLE status)
    # In hexadecimal, since file(READ) would drop them too.
    file(READ "${file}" got HEX)
    file(REMOVE "${file}")
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "`${ARGN}` exited with ${status}")
    endif()
    string(HEX "${expected}" wanted)
    if(NOT got STREQUAL wanted)
        message(FATAL_ERROR "`${ARGN}` wrote the bytes ${got}, not ${wanted}")
    endif()
endfunction()

# install_into(PREFIX BUILD CONFIG [--strip]): installs the build folder
# BUILD under PREFIX, and there alone: a DESTDIR of the builder's would move
# it below that folder. The install writes down what it installed in the
# build folder, where the record of the builder's own install, which
# uninstalling reads, must stay; so it is put back. The tests that install
# share the lock install_manifest.
function(install_into prefix build config)
    set(manifest "${build}/install_manifest.txt")
    if(EXISTS "${manifest}")
        file(READ "${manifest}" builders_manifest)
    endif()
    run(COMMAND "${CMAKE_COMMAND}" -E env --unset=DESTDIR
                "${CMAKE_COMMAND}" --install "${build}" --config "${config}" --prefix "${prefix}"
                ${ARGN} OUTPUT_QUIET)
    if(DEFINED builders_manifest)
        file(WRITE "${manifest}" "${builders_manifest}")
    else()
        file(REMOVE "${manifest}")
    endif()
endfunction()

# check_hardened(PROGRAM): hardening-check finds every feature of PROGRAM but
# control-flow protection: Debian 12's start files (Scrt1.o, crti.o, crtn.o)
# carry no IBT note, and the linker keeps only a feature that every object
# has, so it drops the one that -fcf-protection gives the program's own.
function(check_hardened program)
    require_program(HARDENING_CHECK hardening-check devscripts)
    run(COMMAND "${HARDENING_CHECK}" --nocfprotection "${program}")
endfunction()

# extract(ARCHIVE DIRECTORY): unpacks ARCHIVE, a tar, a zip or a cpio archive, into DIRECTORY, and
# fails where it says anything or no file came out: cmake -E tar exits with 0 having unpacked
# nothing, as it does under a path outside ASCII in the C locale.
function(extract archive directory)
    file(MAKE_DIRECTORY "${directory}")
    # It warns, and exits with 0, where a member's data is not what its header says.
    execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${archive}"
        WORKING_DIRECTORY "${directory}" RESULT_VARIABLE status ERROR_VARIABLE error)
    if(NOT status EQUAL 0 OR NOT error STREQUAL "")
        message(FATAL_ERROR "cmake -E tar xf ${archive} (status ${status}) said: ${error}")
    endif()
    file(GLOB_RECURSE files LIST_DIRECTORIES false "${directory}/*")
    if(NOT files)
        message(FATAL_ERROR "cmake -E tar xf unpacked no file of ${archive} into ${directory}")
    endif()
endfunction()

# check_dated(VARIABLE DIRECTORY TIME): each file and folder below DIRECTORY is dated TIME, in
# seconds since 1970; VARIABLE is set to them all.
function(check_dated variable directory time)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true "${directory}/*")
    foreach(entry IN LISTS entries)
        file(TIMESTAMP "${entry}" entry_time "%s" UTC)
        if(NOT entry_time STREQUAL time)
            message(FATAL_ERROR "${entry} is dated ${entry_time}, not ${time}")
        endif()
    endforeach()
    set(${variable} "${entries}" PARENT_SCOPE)
endfunction()

# check_same(WHAT FOUND EXPECTED): the lists in the variables FOUND and
# EXPECTED hold the same entries, in any order; otherwise the check fails,
# saying what WHAT (the files of something, say) are.
function(check_same what found_variable expected_variable)
    set(found ${${found_variable}})
    set(expected ${${expected_variable}})
    list(SORT found)
    list(SORT expected)
    if(NOT "${found}" STREQUAL "${expected}")
        string(REPLACE ";" "\n  " found "${found}")
        string(REPLACE ";" "\n  " expected "${expected}")
        message(FATAL_ERROR "${what} are\n  ${found}\nand should be\n  ${expected}")
    endif()
endfunction()

# check_files(DIRECTORY FILE...): the files below DIRECTORY, by their paths
# relative to it, are exactly FILE..., no more and no fewer. A link counts
# as a file.
function(check_files directory)
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${directory}" "${directory}/*")
    set(expected ${ARGN})
    check_same("the files below ${directory}" found expected)
endfunction()

# scratch_directory(VARIABLE [NAME]): an empty folder of the test's own,
# named after it (the test passes its name as -DTEST_NAME) and NAME, in the
# folder it runs in.
function(scratch_directory variable)
    set(directory "${CMAKE_CURRENT_BINARY_DIR}/scratch/${TEST_NAME}${ARGN}")
    file(REMOVE_RECURSE "${directory}")
    file(MAKE_DIRECTORY "${directory}")
    set(${variable} "${directory}" PARENT_SCOPE)
endfunction()

# installed_files(VARIABLE [windows]): the paths that the install puts under its prefix, as
# installed.files lists them, or for Windows, as zip.files does.
function(installed_files variable)
    if(ARGN STREQUAL "windows")
        file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/zip.files" files REGEX "^[^#]")
        list(TRANSFORM files REPLACE "^[^ ]+ [^ ]+ " "")
    else()
        file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/installed.files" files REGEX "^[^#]")
    endif()
    set(${variable} "${files}" PARENT_SCOPE)
endfunction()

# check_listing(WHAT FOUND_LINES LISTING): FOUND_LINES holds, in any order, LISTING's non-# lines.
function(check_listing what found_lines_variable listing)
    set(found_lines ${${found_lines_variable}})
    file(STRINGS "${listing}" listed_lines REGEX "^[^#]")
    check_same("${what} (${listing} lists what they should be)" found_lines listed_lines)
endfunction()

# check_bytes(UNPACKED EXPECTED FILE...): each FILE is the same bytes below UNPACKED and EXPECTED.
function(check_bytes unpacked expected)
    if(ARGC LESS 3)
        message(FATAL_ERROR "check_bytes was given no file to compare")
    endif()
    set(differing "")
    foreach(file IN LISTS ARGN)
        foreach(directory IN ITEMS "${unpacked}" "${expected}")
            if(NOT EXISTS "${directory}/${file}" OR IS_DIRECTORY "${directory}/${file}")
                message(FATAL_ERROR "${file} is not a file in ${directory}")
            endif()
        endforeach()
        file(SHA256 "${unpacked}/${file}" got)
        file(SHA256 "${expected}/${file}" wanted)
        if(NOT got STREQUAL wanted)
            list(APPEND differing "${file}")
        endif()
    endforeach()
    if(differing)
        string(REPLACE ";" "\n  " differing "${differing}")
        message(FATAL_ERROR "in ${unpacked}, these files are not the bytes that ${expected} "
            "holds:\n  ${differing}")
    endif()
endfunction()

# expected_file(VARIABLE FILE [NAME VALUE]...): the text of FILE, an expected file beside its
# check, less the comment lines at its top, with each @NAME@ in it replaced by VALUE, and the
# release's data that the newest entry of CHANGELOG gives: @VERSION@, its version, and
# @RELEASE_TIME@ and @DATE@, its time in seconds since 1970 and its UTC date (release_time).
function(expected_file variable file)
    file(READ "${file}" text)
    string(REGEX REPLACE "^(#[^\n]*\n)+" "" text "${text}")
    release_time(time)
    capture(date COMMAND date -u -d @${time} +%F)
    string(STRIP "${date}" date)
    set(pairs ${ARGN} VERSION "${changelog_version_written}" RELEASE_TIME ${time} DATE ${date})
    while(pairs)
        list(POP_FRONT pairs name value)
        string(REPLACE "@${name}@" "${value}" text "${text}")
    endwhile()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# changelog_version(VARIABLE CHANGELOG): the version that the first line of the Debian-format
# CHANGELOG gives, as a person wrote it.
function(changelog_version variable changelog)
    file(STRINGS "${changelog}" heading LIMIT_COUNT 1 ENCODING UTF-8)
    if(NOT heading MATCHES "^[a-z0-9][a-z0-9+.-]* \\(([^()]+)\\) ")
        message(FATAL_ERROR "${changelog}: the first line names no version: ${heading}")
    endif()
    set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# The checks' registration names what the jobs make as README names it, with @VERSION@ for the
# version of the changelog's first line (-DCHANGELOG), never as the build names it.
if(DEFINED CHANGELOG)
    changelog_version(changelog_version_written "${CHANGELOG}")
    foreach(setting IN ITEMS PACKAGE FOLDER TARBALL NAME)
        if(DEFINED ${setting})
            string(REPLACE "@VERSION@" "${changelog_version_written}" ${setting} "${${setting}}")
        endif()
    endforeach()
endif()

# check_text(WHAT TEXT EXPECTED): TEXT is EXPECTED, byte for byte; otherwise the check fails,
# showing how the two differ, as diff -u shows it where diff is installed. WHAT names TEXT.
function(check_text what text expected)
    if(text STREQUAL expected)
        return()
    endif()
    scratch_directory(directory .text)
    file(WRITE "${directory}/expected" "${expected}")
    file(WRITE "${directory}/got" "${text}")
    execute_process(COMMAND diff -u expected got WORKING_DIRECTORY "${directory}"
        OUTPUT_VARIABLE difference ERROR_QUIET)
    if(difference STREQUAL "")
        set(difference "${text}\nand should say\n${expected}")
    endif()
    message(FATAL_ERROR "${what} is not what it should say:\n${difference}")
endfunction()

# release_time(VARIABLE): the release's time, in seconds since 1970: SOURCE_DATE_EPOCH where the
# builder sets it, or else the time of the newest entry of CHANGELOG, as GNU date reads its
# trailer's date.
function(release_time variable)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(${variable} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
        return()
    endif()
    file(STRINGS "${CHANGELOG}" trailer REGEX "^ -- " LIMIT_COUNT 1 ENCODING UTF-8)
    if(NOT trailer MATCHES "^ -- [^<>]*<[^<>]*>  (.+)$")
        message(FATAL_ERROR "${CHANGELOG}: no trailer with a date in the newest entry")
    endif()
    capture(time COMMAND date -u -d "${CMAKE_MATCH_1}" +%s)
    string(STRIP "${time}" time)
    set(${variable} "${time}" PARENT_SCOPE)
endfunction()
