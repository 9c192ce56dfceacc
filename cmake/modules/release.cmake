# The release's data, written once in the newest entry of the Debian-format changelog: its
# version, which must be the project's, and its time, which every artefact takes (the members
# of the packages and of the tarball, the Windows program's stamp, and, as a UTC date, the
# manual pages); a SOURCE_DATE_EPOCH in the environment takes the place of the entry's time.
# Included by the build, this sets SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH (seconds since 1970) and
# SZEMELYI_SZAMOK_RELEASE_DATE (YYYY-MM-DD, UTC); included by a script, it defines its functions.
# The dates are read here, not by dpkg-parsechangelog, which Debian alone has and which takes
# 31 Feb, day 0 and an offset of +9999 as they come.

# The latest time that a zip's members and the Windows program's header hold, in 32 bits; they
# give a later one as a time in 1971 without a word.
set(SZEMELYI_SZAMOK_LATEST_TIME 4294967295)
set(_szemelyi_szamok_after "after 2106-02-07 06:28:15 UTC, the latest that a zip and an .exe hold")

# _szemelyi_szamok_utc(VARIABLE TIME FORMAT): TIME, in seconds since 1970, as string(TIMESTAMP)
# writes it in UTC, in English whatever the locale. It writes SOURCE_DATE_EPOCH, which is set
# for it and then given back as it was: set from a number to "", it stays set.
function(_szemelyi_szamok_utc variable time format)
    unset(saved)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(saved "$ENV{SOURCE_DATE_EPOCH}")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${time})
    string(TIMESTAMP text "${format}" UTC)
    set(ENV{SOURCE_DATE_EPOCH} "${saved}")
    if(NOT DEFINED saved)
        unset(ENV{SOURCE_DATE_EPOCH})
    endif()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# szemelyi_szamok_parse_changelog(FILE PREFIX): reads the newest entry of the Debian changelog
# FILE and sets PREFIX_PACKAGE and PREFIX_VERSION, from its heading, PREFIX_TIME, its trailer's
# time in seconds since 1970, PREFIX_AUTHOR and PREFIX_DAY, the trailer's "Name <address>" and
# its date as "Tue Jan 05 2027", and PREFIX_ITEMS, the lines between. The trailer must be the
# entry's own, dated as RFC 5322 and Debian's policy write it, "Tue, 05 Jan 2027 12:00:00
# +0100", with an offset of at most 14 hours 59: written back from its count of seconds, the
# date must come out the same, which a day that the month lacks, a wrong weekday or a time of
# day past 23:59:59 do not. Anything else stops with a message naming the file's line.
function(szemelyi_szamok_parse_changelog file prefix)
    # One string: in a CMake list, a ';' or a '[' of the text would split or join its lines.
    file(READ "${file}" text)
    string(REGEX REPLACE "\n$" "" text "${text}")
    if(NOT text MATCHES "^([a-z0-9][a-z0-9+.-]+) \\(([^ ()\n]+)\\) ")
        message(FATAL_ERROR "${file}:1: the first line is not \"package (version) ...\"")
    endif()
    set(${prefix}_PACKAGE "${CMAKE_MATCH_1}" PARENT_SCOPE)
    set(${prefix}_VERSION "${CMAKE_MATCH_2}" PARENT_SCOPE)
    # The entry ends at its trailer; a line at the left margin before it heads an older entry.
    string(FIND "${text}" "\n -- " end)
    string(SUBSTRING "${text}" 0 ${end} entry)
    string(REGEX REPLACE "\n[^ \t\n].*" "" own "${entry}")
    string(REGEX REPLACE "[^\n]" "" newlines "${own}")
    string(LENGTH "..${newlines}" line) # the line after the entry's own, or after the last
    if(end EQUAL -1 OR NOT own STREQUAL entry)
        message(FATAL_ERROR "${file}:1: the newest entry has no trailer line "
            "(\" -- Name <address>  date\") before line ${line}")
    endif()
    set(where "${file}:${line}:")
    string(REGEX MATCH "\n.*" items "${entry}\n")
    string(SUBSTRING "${items}" 1 -1 items)
    set(${prefix}_ITEMS "${items}" PARENT_SCOPE)
    string(SUBSTRING "${text}" ${end} -1 text)
    if(NOT text MATCHES "^\n -- ([^<>\n]*<[^<>\n]*>)  ([^\n]*)")
        message(FATAL_ERROR "${where} the trailer is not \" -- Name <address>  date\"")
    endif()
    set(${prefix}_AUTHOR "${CMAKE_MATCH_1}" PARENT_SCOPE)
    set(date "${CMAKE_MATCH_2}")
    set(n "[0-9][0-9]")
    set(form "^(...), ([0-9]?[0-9]) (...) (${n}${n}) (${n}):(${n}):(${n}) ([+-]${n}${n})$")
    if(NOT date MATCHES "${form}")
        message(FATAL_ERROR "${where} the date \"${date}\" is not of the form "
            "\"Tue, 05 Jan 2027 12:00:00 +0100\"")
    endif()
    set(day "${CMAKE_MATCH_1} ${CMAKE_MATCH_3} ${CMAKE_MATCH_2} ${CMAKE_MATCH_4}")
    set(${prefix}_DAY "${day}" PARENT_SCOPE)
    set(offset "${CMAKE_MATCH_8}")
    # Days from 1970 of the date, counted from 1 March of a year 4800 years before the year 0, so
    # that every count is positive and a leap day comes last. A month's index is 0 for Jan, 3
    # for Feb...; -1, of a name that is no month's, counts as Jan, which is written back.
    string(FIND "JanFebMarAprMayJunJulAugSepOctNovDec" "${CMAKE_MATCH_3}" month)
    math(EXPR a "(13 - ${month} / 3) / 12")
    math(EXPR y "${CMAKE_MATCH_4} + 4800 - ${a}")
    math(EXPR local "86400 * (${CMAKE_MATCH_2} + (153 * (${month} / 3 + 12 * ${a} - 2) + 2) / 5
        + 365 * ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 - 2472633)
        + 3600 * ${CMAKE_MATCH_5} + 60 * ${CMAKE_MATCH_6} + ${CMAKE_MATCH_7}")
    math(EXPR time "${local} - ${offset} / 100 * 3600 - ${offset} % 100 * 60")
    _szemelyi_szamok_utc(back ${local} "%a, %d %b %Y %H:%M:%S ${offset}")
    string(REGEX REPLACE "^(...), (.) " "\\1, 0\\2 " written "${date}")
    # string(TIMESTAMP) writes the count -1 as "": "Wed, 31 Dec 1969 23:59:59 -0100" is refused.
    if(NOT offset MATCHES "^.(0.|1[0-4])[0-5].$")
        message(FATAL_ERROR "${where} ${offset} is not an offset from UTC (-1459 to +1459)")
    elseif(time LESS 0)
        message(FATAL_ERROR "${where} the time is before 1970-01-01 00:00:00 UTC")
    elseif(time GREATER SZEMELYI_SZAMOK_LATEST_TIME)
        message(FATAL_ERROR "${where} the time is ${_szemelyi_szamok_after}")
    elseif(NOT back STREQUAL written)
        message(FATAL_ERROR "${where} there is no \"${date}\": its count of seconds is \"${back}\"")
    endif()
    set(${prefix}_TIME ${time} PARENT_SCOPE)
endfunction()

# szemelyi_szamok_release_time(TIME_VARIABLE DATE_VARIABLE ENTRY_TIME): the release time, in
# seconds since 1970 with no leading zero, and its date in UTC (YYYY-MM-DD): SOURCE_DATE_EPOCH
# where it is set, a whole number of seconds that every artefact holds (anything else, "" too,
# stops), or else ENTRY_TIME.
function(szemelyi_szamok_release_time time_variable date_variable entry_time)
    set(time "$ENV{SOURCE_DATE_EPOCH}")
    if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
        set(time ${entry_time})
    elseif(NOT time MATCHES "^0*([0-9]+)$")
        message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"${time}\", not a whole number of seconds")
    elseif(CMAKE_MATCH_1 GREATER SZEMELYI_SZAMOK_LATEST_TIME)
        message(FATAL_ERROR "SOURCE_DATE_EPOCH is ${CMAKE_MATCH_1}, ${_szemelyi_szamok_after}")
    endif()
    math(EXPR time "${time}")
    _szemelyi_szamok_utc(date ${time} "%Y-%m-%d")
    set(${time_variable} ${time} PARENT_SCOPE)
    set(${date_variable} "${date}" PARENT_SCOPE)
endfunction()

if(DEFINED CMAKE_SCRIPT_MODE_FILE OR NOT DEFINED PROJECT_NAME)
    return()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/changelog")
szemelyi_szamok_parse_changelog("${PROJECT_SOURCE_DIR}/changelog" release)
if(NOT "${release_PACKAGE} ${release_VERSION}" STREQUAL "${PROJECT_NAME} ${PROJECT_VERSION}")
    message(FATAL_ERROR "${PROJECT_SOURCE_DIR}/changelog:1: the newest entry is ${release_PACKAGE} "
        "${release_VERSION}, not ${PROJECT_NAME} ${PROJECT_VERSION} as project() says")
endif()
szemelyi_szamok_release_time(SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH SZEMELYI_SZAMOK_RELEASE_DATE
    ${release_TIME})
