# The release time, as cmake/modules/release.cmake takes it from the
# changelog's newest entry or from SOURCE_DATE_EPOCH, against known values.
# Each case runs the module's own functions in a cmake -P process of its own,
# on a changelog written for it, so that a case that stops the configure can
# be seen to stop. Run with -DCHECK= one of
#   dates          dates that convert, to their time and their date in UTC
#   rejections     changelogs that stop, each with a message naming its line
#   epoch          SOURCE_DATE_EPOCH, in the entry's place, and the values refused
#   entry          the newest entry's package, version, author, day and items
#   version        the project, configured from SOURCE_DIR, takes the newest entry's
#                  version, and again after a newer entry is written
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

scratch_directory(scratch)
set(changelog "${scratch}/changelog")
set(driver "${scratch}/release-time.cmake")
get_filename_component(module "${CMAKE_CURRENT_LIST_DIR}/../../cmake/modules/release.cmake"
    ABSOLUTE)
file(WRITE "${driver}" "
include(\"${module}\")
szemelyi_szamok_parse_changelog(\"${changelog}\" entry)
szemelyi_szamok_release_time(time date \${entry_TIME})
execute_process(COMMAND \"\${CMAKE_COMMAND}\" -E echo \"\${entry_VERSION} \${time} \${date}\")
")

# write_changelog(DATE [TEXT]): a changelog of two entries whose newest is
# dated DATE on its line 5, or that is TEXT when given.
function(write_changelog date)
    if(ARGC GREATER 1)
        file(WRITE "${changelog}" "${ARGV1}")
        return()
    endif()
    file(WRITE "${changelog}" "szemelyi-szamok (1.2.3~rc1) unstable; urgency=medium

  * The newest entry; a text with ; and [ in it.

 -- Szemelyi szamok developers <developers@example.org>  ${date}

szemelyi-szamok (1.0.0) unstable; urgency=medium

  * An older entry.

 -- Szemelyi szamok developers <developers@example.org>  Tue, 22 Dec 2026 12:00:00 +0000
")
endfunction()

# release(OUTPUT ERROR STATUS SOURCE_DATE_EPOCH...): runs the module on the
# changelog, with SOURCE_DATE_EPOCH unset, or set to the value given.
function(release output error status)
    if(ARGC GREATER 3)
        set(epoch "SOURCE_DATE_EPOCH=${ARGV3}")
    else()
        set(epoch --unset=SOURCE_DATE_EPOCH)
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "${epoch}"
                            "${CMAKE_COMMAND}" -P "${driver}"
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    # CMake wraps a long message over lines.
    string(REGEX REPLACE "[ \n]+" " " err "${err}")
    set(${output} "${out}" PARENT_SCOPE)
    set(${error} "${err}" PARENT_SCOPE)
    set(${status} "${result}" PARENT_SCOPE)
endfunction()

set(failures "")

if(CHECK STREQUAL "dates")
    # The date as written | seconds since 1970 | the date in UTC.
    set(cases
        "Tue, 01 Jan 1980 12:01:00 +0000|315576060|1980-01-01"
        "Tue, 1 Jan 1980 13:01:00 +0100|315576060|1980-01-01"
        "Tue, 01 Jan 1980 00:01:00 -1200|315576060|1980-01-01"
        "Mon, 31 Dec 1979 23:01:00 -1300|315576060|1980-01-01"
        "Tue, 05 Jan 2027 12:00:00 +0000|1799150400|2027-01-05"
        "Tue, 5 Jan 2027 12:00:00 +0000|1799150400|2027-01-05"
        "Tue, 29 Feb 2000 00:00:00 +0000|951782400|2000-02-29"
        "Wed, 01 Mar 2000 00:00:00 +0000|951868800|2000-03-01"
        "Tue, 29 Feb 2028 12:00:00 +0000|1835438400|2028-02-29"
        "Sun, 28 Feb 2100 12:00:00 +0000|4107499200|2100-02-28"
        "Mon, 01 Mar 2100 12:00:00 +0000|4107585600|2100-03-01"
        "Tue, 19 Jan 2038 03:14:08 +0000|2147483648|2038-01-19"
        "Sun, 07 Feb 2106 06:28:15 +0000|4294967295|2106-02-07"
        "Tue, 22 Dec 2026 23:30:00 -0500|1798000200|2026-12-23"
        "Wed, 23 Dec 2026 01:00:00 +1400|1797937200|2026-12-22"
        "Mon, 31 Dec 2029 23:59:59 +0530|1893436199|2029-12-31"
        "Tue, 31 Dec 2024 23:59:59 -1200|1735732799|2025-01-01")
    foreach(case IN LISTS cases)
        string(REPLACE "|" ";" case "${case}")
        list(GET case 0 date)
        list(GET case 1 time)
        list(GET case 2 utc_date)
        write_changelog("${date}")
        release(output error status)
        if(NOT status EQUAL 0 OR NOT output STREQUAL "1.2.3~rc1 ${time} ${utc_date}")
            string(APPEND failures "\n  \"${date}\" gave \"${output}\" (status ${status}) "
                "${error}, not \"1.2.3~rc1 ${time} ${utc_date}\"")
        endif()
    endforeach()
elseif(CHECK STREQUAL "rejections")
    # The date of the newest entry, or a changelog's text | what the message
    # says. A ';' would split the table, so these headings go without one.
    set(none "changelog:1: the newest entry has no trailer line .* before line")
    set(form "changelog:5: the date .* is not of the form \"Tue, 05 Jan 2027 12:00:00 \\+0100\"")
    set(early "changelog:5: the time is not from 1980-01-01 12:01:00 to 2106-02-07 06:28:15 UTC,")
    string(APPEND early " the times that a zip holds in every time zone")
    set(older "\nszemelyi-szamok (1.0.0) unstable urgency=medium\n\n  * Older.\n\n -- A <a@example.org>  Tue, 22 Dec 2026 12:00:00 +0000\n")
    set(cases
        "Tue, 05 Jnn 2027 12:00:00 +0000|${form}"
        "05 Jan 2027 12:00:00 +0000|changelog:5: the date \"05 Jan 2027 12:00:00 \\+0000\" is not of the form"
        "Tue, 005 Jan 2027 12:00:00 +0000|${form}"
        "Tue, 05 Jan 2027 12:00 +0000|${form}"
        "Wed, 31 Dec 1969 23:59:59 +0000|${early}"
        "Thu, 01 Jan 1970 00:30:00 +0100|${early}"
        "Tue, 01 Jan 1980 12:00:59 +0000|${early}"
        "Tue, 01 Jan 1980 00:00:59 -1200|${early}"
        "Sun, 07 Feb 2106 06:28:16 +0000|${early}"
        "TEXT:hello (1.0) unstable urgency=medium\n\n  * No trailer.\n${older}|${none} 5"
        "TEXT:hello (1.0) unstable urgency=medium\n\n  * Nor another entry.\n|${none} 4"
        "TEXT:hello (1.0) unstable urgency=medium\n\n  * One space.\n\n -- A <a@example.org> Tue, 05 Jan 2027 12:00:00 +0000\n|changelog:5: the trailer is not"
        "TEXT:\nhello (1.0) unstable urgency=medium\n|changelog:1: the first line is not"
        "TEXT:|changelog:1: the first line is not")
    foreach(case IN LISTS cases)
        string(REPLACE "|" ";" case "${case}")
        list(GET case 0 date)
        list(GET case 1 expected)
        if(date MATCHES "^TEXT:(.*)$")
            write_changelog("" "${CMAKE_MATCH_1}")
        else()
            write_changelog("${date}")
        endif()
        release(output error status)
        if(status EQUAL 0 OR NOT error MATCHES "/${expected}")
            string(APPEND failures "\n  \"${date}\" gave \"${output}\" (status ${status}) "
                "${error}, not an error saying \"${expected}\"")
        endif()
    endforeach()
elseif(CHECK STREQUAL "epoch")
    write_changelog("Tue, 05 Jan 2027 12:00:00 +0000")
    # SOURCE_DATE_EPOCH, or "unset" | the release time and date, or a message.
    set(cases
        "unset|1799150400 2027-01-05"
        "1700000000|1700000000 2023-11-14"
        "315576060|315576060 1980-01-01"
        "0315576060|315576060 1980-01-01"
        "315576059|ERROR:SOURCE_DATE_EPOCH=315576059 is not from 1980-01-01 12:01:00 to 2106-02-07 06:28:15 UTC, the times that a zip holds in every time zone"
        "0|ERROR:SOURCE_DATE_EPOCH=0 is not from 1980-01-01 12:01:00 to 2106"
        "4294967295|4294967295 2106-02-07"
        "abc|ERROR:SOURCE_DATE_EPOCH is \"abc\", not a whole number of seconds"
        "|ERROR:SOURCE_DATE_EPOCH is \"\", not a whole number of seconds"
        "-1|ERROR:SOURCE_DATE_EPOCH is \"-1\", not a whole number"
        "1.5|ERROR:SOURCE_DATE_EPOCH is \"1.5\", not a whole number"
        " 1|ERROR:SOURCE_DATE_EPOCH is \" 1\", not a whole number"
        "4294967296|ERROR:SOURCE_DATE_EPOCH=4294967296 is not from 1980-01-01 12:01:00 to 2106"
        "99999999999999999999|ERROR:SOURCE_DATE_EPOCH=99999999999999999999 is not from")
    foreach(case IN LISTS cases)
        string(REPLACE "|" ";" case "${case}")
        list(GET case 0 epoch)
        list(GET case 1 expected)
        if(epoch STREQUAL "unset")
            release(output error status)
        else()
            release(output error status "${epoch}")
        endif()
        if(expected MATCHES "^ERROR:(.*)$")
            set(message "${CMAKE_MATCH_1}")
            if(status EQUAL 0 OR NOT error MATCHES "${message}")
                string(APPEND failures "\n  SOURCE_DATE_EPOCH=\"${epoch}\" gave \"${output}\" "
                    "(status ${status}), not an error saying \"${message}\"")
            endif()
        elseif(NOT status EQUAL 0 OR NOT output STREQUAL "1.2.3~rc1 ${expected}")
            string(APPEND failures "\n  SOURCE_DATE_EPOCH=\"${epoch}\" gave \"${output}\" "
                "(status ${status}) ${error}, not \"1.2.3~rc1 ${expected}\"")
        endif()
    endforeach()
elseif(CHECK STREQUAL "entry")
    write_changelog("Tue, 5 Jan 2027 12:00:00 +0100")
    file(WRITE "${driver}" "
include(\"${module}\")
szemelyi_szamok_parse_changelog(\"${changelog}\" entry)
file(WRITE \"${scratch}/entry\" \"\${entry_PACKAGE}|\${entry_VERSION}|\${entry_AUTHOR}|\${entry_DAY}|\${entry_ITEMS}\")
")
    release(output error status)
    file(READ "${scratch}/entry" entry)
    set(expected "szemelyi-szamok|1.2.3~rc1|Szemelyi szamok developers <developers@example.org>|")
    string(APPEND expected "Tue Jan 5 2027|\n  * The newest entry; a text with ; and [ in it.\n\n")
    if(NOT status EQUAL 0 OR NOT entry STREQUAL expected)
        string(APPEND failures "\n  the newest entry gave (status ${status}) ${error}\n  ${entry}"
            "\nnot\n  ${expected}")
    endif()
elseif(CHECK STREQUAL "version")
    # The project itself, configured alone with a changelog of its own, takes the newest entry's
    # version, and a build after a newer entry was written configures again and takes that one.
    # The Windows readme shows it; in the layout that has it, nothing else reads the changelog.
    set(tree "${scratch}/tree")
    # Writable, from a checkout that may be read-only.
    file(COPY "${SOURCE_DIR}/" DESTINATION "${tree}" NO_SOURCE_PERMISSIONS
        REGEX "/(build[^/]*|\\.git)$" EXCLUDE)
    set(entry "szemelyi-szamok (1.2.3) unstable; urgency=medium\n\n  * An entry.\n\n -- A <a@example.org>  Tue, 05 Jan 2027 12:00:00 +0000\n")
    file(WRITE "${tree}/changelog" "${entry}")
    run(COMMAND "${CMAKE_COMMAND}" -S "${tree}" -B "${scratch}/build" -DBUILD_TESTING=OFF
        -DSZEMELYI_SZAMOK_INSTALL_LAYOUT=portable OUTPUT_QUIET)
    file(WRITE "${tree}/changelog" "szemelyi-szamok (1.2.4) unstable; urgency=medium\n\n  * Newer.\n\n -- A <a@example.org>  Wed, 06 Jan 2027 12:00:00 +0000\n\n${entry}")
    file(STRINGS "${scratch}/build/README.txt" configured REGEX "^Version ")
    run(COMMAND "${CMAKE_COMMAND}" --build "${scratch}/build" OUTPUT_QUIET)
    file(STRINGS "${scratch}/build/README.txt" built REGEX "^Version ")
    if(NOT configured STREQUAL "Version 1.2.3" OR NOT built STREQUAL "Version 1.2.4")
        string(APPEND failures "\n  with a changelog of 1.2.3 the readme says \"${configured}\", and "
            "built after an entry of 1.2.4 was written, \"${built}\"")
    endif()
else()
    message(FATAL_ERROR "CHECK is dates, rejections, epoch, entry or version, not \"${CHECK}\"")
endif()

if(NOT failures STREQUAL "")
    message(FATAL_ERROR "${failures}")
endif()
