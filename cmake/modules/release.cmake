# A release's data is written once, in the newest entry of the Debian-format
# changelog: its version, which must be the project's, and its time, which
# every artefact takes: the members of the packages and of the source
# tarball, and the stamp in the Windows program. The manual page shows the
# date of that time in UTC. A SOURCE_DATE_EPOCH in the environment takes the
# place of the entry's time, for all of them alike.
#
# Included by the build, this sets SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH (the
# release time in seconds since 1970-01-01 00:00:00 UTC) and
# SZEMELYI_SZAMOK_RELEASE_DATE (its date in UTC, YYYY-MM-DD). Included by a
# script (cpack's, dist's, the tests'), it defines its functions and no
# more. Run as `cmake -P cmake/modules/release.cmake`, it prints the
# version, the release date and the release time of the source folder it
# belongs to, "1.0.0 2026-12-22 1797940800", for scripts.
#
# The dates are read here, in CMake, and not with dpkg-parsechangelog, which
# is found on Debian only and takes 31 Feb, day 0 and an offset of +9999 as
# they come.

# The latest time that every artefact holds: the zip's members and the
# Windows program's header keep the time in 32 bits, and give a later one as
# a time in 1971 without a word.
set(SZEMELYI_SZAMOK_LATEST_TIME 4294967295) # 2106-02-07 06:28:15 UTC

# Days since 1970-01-01 of a date of the Gregorian calendar, and back: counted
# from 1 March, so that a leap day comes last (H. Hinnant's days_from_civil
# and civil_from_days). Both take any year from 1 on.
function(_szemelyi_szamok_days_from_civil variable year month day)
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR month "${month} + 9")
    else()
        math(EXPR month "${month} - 3")
    endif()
    math(EXPR era "${year} / 400")
    math(EXPR year_of_era "${year} - ${era} * 400")
    math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
    math(EXPR day_of_era
        "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
    set(${variable} ${days} PARENT_SCOPE)
endfunction()

function(_szemelyi_szamok_civil_from_days year_variable month_variable day_variable days)
    math(EXPR days "${days} + 719468")
    math(EXPR era "${days} / 146097")
    math(EXPR day_of_era "${days} - ${era} * 146097")
    math(EXPR year_of_era "(${day_of_era} - ${day_of_era} / 1460 + ${day_of_era} / 36524 - ${day_of_era} / 146096) / 365")
    math(EXPR day_of_year "${day_of_era} - (365 * ${year_of_era} + ${year_of_era} / 4 - ${year_of_era} / 100)")
    math(EXPR march_month "(5 * ${day_of_year} + 2) / 153")
    math(EXPR day "${day_of_year} - (153 * ${march_month} + 2) / 5 + 1")
    if(march_month LESS 10)
        math(EXPR month "${march_month} + 3")
    else()
        math(EXPR month "${march_month} - 9")
    endif()
    math(EXPR year "${year_of_era} + ${era} * 400")
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} + 1")
    endif()
    set(${year_variable} ${year} PARENT_SCOPE)
    set(${month_variable} ${month} PARENT_SCOPE)
    set(${day_variable} ${day} PARENT_SCOPE)
endfunction()

# szemelyi_szamok_parse_changelog(FILE PREFIX): reads the newest entry of the
# Debian changelog FILE and sets PREFIX_PACKAGE and PREFIX_VERSION, from its
# first line, PREFIX_TIME, the time of its trailer in seconds since 1970,
# PREFIX_AUTHOR and PREFIX_DAY, the trailer's "Name <address>" and its date
# as "Tue Dec 22 2026", and PREFIX_ITEMS, the lines between the two.
# The trailer must be the entry's own, before the next entry begins, with a
# date as RFC 5322 and Debian's policy write it, "Tue, 05 Jan 2027 12:00:00
# +0100": a day of one or two digits that the month has, the weekday of that
# day, a time of day from 00:00:00 to 23:59:59, and an offset of at most 14
# hours and 59 minutes. Anything else stops with a message that names the
# file's line.
function(szemelyi_szamok_parse_changelog file prefix)
    # The lines are taken one by one, and not as a CMake list, in which a
    # ';' or a '[' of the text would join or split them.
    file(READ "${file}" text)
    set(number 0)
    set(trailer "")
    set(items "")
    while(NOT text STREQUAL "")
        string(FIND "${text}" "\n" end)
        if(end EQUAL -1)
            set(line "${text}")
            set(text "")
        else()
            string(SUBSTRING "${text}" 0 ${end} line)
            math(EXPR end "${end} + 1")
            string(SUBSTRING "${text}" ${end} -1 text)
        endif()
        math(EXPR number "${number} + 1")
        if(number EQUAL 1)
            # "package (version) distribution; urgency=..."
            if(NOT line MATCHES "^([a-z0-9][a-z0-9+.-]+) \\(([^ ()]+)\\) ")
                message(FATAL_ERROR "${file}:1: the first line is not \"package (version) "
                    "distribution; urgency=...\", the heading of the newest entry")
            endif()
            set(package "${CMAKE_MATCH_1}")
            set(version "${CMAKE_MATCH_2}")
        elseif(line MATCHES "^ -- ")
            set(trailer "${line}")
            break()
        elseif(line MATCHES "^[^ \t]")
            # At the left margin: the heading of an older entry.
            message(FATAL_ERROR "${file}:1: the newest entry has no trailer line "
                "(\" -- Name <address>  Tue, 05 Jan 2027 12:00:00 +0000\") before the next "
                "entry, on line ${number}")
        else()
            string(APPEND items "${line}\n")
        endif()
    endwhile()
    if(number EQUAL 0)
        message(FATAL_ERROR "${file}:1: the changelog is empty")
    endif()
    if(trailer STREQUAL "")
        message(FATAL_ERROR "${file}:1: the newest entry has no trailer line "
            "(\" -- Name <address>  Tue, 05 Jan 2027 12:00:00 +0000\")")
    endif()

    set(where "${file}:${number}:")
    if(NOT trailer MATCHES "^ -- ([^<>]*<[^<>]*>)  (.*)$")
        message(FATAL_ERROR "${where} the trailer is not \" -- Name <address>  date\", "
            "with two spaces before the date")
    endif()
    set(author "${CMAKE_MATCH_1}")
    set(date "${CMAKE_MATCH_2}")
    if(NOT date MATCHES "^([A-Z][a-z][a-z]), ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-][0-9][0-9][0-9][0-9])$")
        message(FATAL_ERROR "${where} the date \"${date}\" is not of the form "
            "\"Tue, 05 Jan 2027 12:00:00 +0000\"")
    endif()
    set(weekday ${CMAKE_MATCH_1})
    set(entry_day "${CMAKE_MATCH_1} ${CMAKE_MATCH_3} ${CMAKE_MATCH_2} ${CMAKE_MATCH_4}")
    # Leading zeros are no octal in math(EXPR): "09" is nine.
    math(EXPR day "${CMAKE_MATCH_2}")
    set(month_name ${CMAKE_MATCH_3})
    math(EXPR year "${CMAKE_MATCH_4}")
    math(EXPR hours "${CMAKE_MATCH_5}")
    math(EXPR minutes "${CMAKE_MATCH_6}")
    math(EXPR seconds "${CMAKE_MATCH_7}")
    set(time_of_day "${CMAKE_MATCH_5}:${CMAKE_MATCH_6}:${CMAKE_MATCH_7}")
    set(offset "${CMAKE_MATCH_8}")
    string(SUBSTRING "${offset}" 0 1 offset_sign)
    string(SUBSTRING "${offset}" 1 2 offset_hours)
    string(SUBSTRING "${offset}" 3 2 offset_minutes)
    math(EXPR offset_hours "${offset_hours}")
    math(EXPR offset_minutes "${offset_minutes}")

    set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND month_names "${month_name}" month)
    if(month EQUAL -1)
        message(FATAL_ERROR "${where} \"${month_name}\" is not a month (Jan, Feb, ... Dec)")
    endif()
    math(EXPR month "${month} + 1")
    if(year LESS 1970)
        message(FATAL_ERROR "${where} ${year} is before 1970")
    endif()
    # A day that the month does not have would come out as a day of the next
    # month, or of the one before.
    _szemelyi_szamok_days_from_civil(days ${year} ${month} ${day})
    _szemelyi_szamok_civil_from_days(back_year back_month back_day ${days})
    if(NOT back_year EQUAL year OR NOT back_month EQUAL month OR NOT back_day EQUAL day)
        message(FATAL_ERROR "${where} there is no ${day} ${month_name} ${year}")
    endif()
    # 1970-01-01 was a Thursday.
    set(weekday_names Mon Tue Wed Thu Fri Sat Sun)
    math(EXPR weekday_number "(${days} % 7 + 7 + 3) % 7")
    list(GET weekday_names ${weekday_number} real_weekday)
    if(NOT weekday STREQUAL real_weekday)
        message(FATAL_ERROR "${where} ${day} ${month_name} ${year} is a ${real_weekday}, "
            "not a ${weekday}")
    endif()
    # POSIX time, and so SOURCE_DATE_EPOCH, has no leap second.
    if(hours GREATER 23 OR minutes GREATER 59 OR seconds GREATER 59)
        message(FATAL_ERROR "${where} ${time_of_day} is not "
            "a time of day (00:00:00 to 23:59:59)")
    endif()
    if(offset_hours GREATER 14 OR offset_minutes GREATER 59)
        message(FATAL_ERROR "${where} ${offset} is not an "
            "offset from UTC (-1459 to +1459)")
    endif()

    math(EXPR time "${days} * 86400 + ${hours} * 3600 + ${minutes} * 60 + ${seconds}
        - (${offset_sign}(${offset_hours} * 3600 + ${offset_minutes} * 60))")
    if(time LESS 0)
        message(FATAL_ERROR "${where} the time is before 1970-01-01 00:00:00 UTC")
    endif()
    if(time GREATER SZEMELYI_SZAMOK_LATEST_TIME)
        message(FATAL_ERROR "${where} the time is after 2106-02-07 06:28:15 UTC, the latest "
            "that a zip and a Windows program hold")
    endif()
    set(${prefix}_PACKAGE "${package}" PARENT_SCOPE)
    set(${prefix}_VERSION "${version}" PARENT_SCOPE)
    set(${prefix}_TIME ${time} PARENT_SCOPE)
    set(${prefix}_AUTHOR "${author}" PARENT_SCOPE)
    set(${prefix}_DAY "${entry_day}" PARENT_SCOPE)
    set(${prefix}_ITEMS "${items}" PARENT_SCOPE)
endfunction()

# szemelyi_szamok_release_time(TIME_VARIABLE DATE_VARIABLE ENTRY_TIME): the
# release time, in seconds since 1970, and its date in UTC (YYYY-MM-DD): the
# SOURCE_DATE_EPOCH of the environment when it is set, or else ENTRY_TIME.
# SOURCE_DATE_EPOCH must be a whole number of seconds that every artefact
# can hold; anything else, "" too, stops with a message. The time comes back
# without leading zeros, as every tool reads it.
function(szemelyi_szamok_release_time time_variable date_variable entry_time)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(time "$ENV{SOURCE_DATE_EPOCH}")
        if(NOT time MATCHES "^0*([0-9]+)$")
            message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"${time}\", not a whole number of "
                "seconds since 1970-01-01 00:00:00 UTC (such as `date +%s` writes)")
        endif()
        set(time "${CMAKE_MATCH_1}")
        if(time GREATER SZEMELYI_SZAMOK_LATEST_TIME)
            message(FATAL_ERROR "SOURCE_DATE_EPOCH is ${time}, after 2106-02-07 06:28:15 UTC "
                "(${SZEMELYI_SZAMOK_LATEST_TIME}), the latest that a zip and a Windows program hold")
        endif()
    else()
        set(time ${entry_time})
    endif()
    math(EXPR days "${time} / 86400")
    _szemelyi_szamok_civil_from_days(year month day ${days})
    if(month LESS 10)
        set(month "0${month}")
    endif()
    if(day LESS 10)
        set(day "0${day}")
    endif()
    set(${time_variable} ${time} PARENT_SCOPE)
    set(${date_variable} "${year}-${month}-${day}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    szemelyi_szamok_parse_changelog("${CMAKE_CURRENT_LIST_DIR}/../../changelog" changelog)
    szemelyi_szamok_release_time(time date ${changelog_TIME})
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${changelog_VERSION} ${date} ${time}")
    return()
endif()
if(DEFINED CMAKE_SCRIPT_MODE_FILE OR NOT DEFINED PROJECT_NAME)
    return()
endif()

set(release_changelog "${PROJECT_SOURCE_DIR}/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${release_changelog}")
szemelyi_szamok_parse_changelog("${release_changelog}" release)
if(NOT release_PACKAGE STREQUAL PROJECT_NAME)
    message(FATAL_ERROR "${release_changelog}:1: the newest entry is of the package "
        "${release_PACKAGE}, not ${PROJECT_NAME}")
endif()
if(NOT release_VERSION STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "The changelog's newest entry is version ${release_VERSION}, while "
        "project() says ${PROJECT_VERSION}: a release changes both.")
endif()
szemelyi_szamok_release_time(SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH SZEMELYI_SZAMOK_RELEASE_DATE
    ${release_TIME})
