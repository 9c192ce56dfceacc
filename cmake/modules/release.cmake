# The release's data, written once in the newest entry of the Debian-format changelog: its
# version, which project() takes, and its time, which every artefact takes (the members of the
# packages, the Windows program's stamp, and, as a UTC date, the manual pages); a
# SOURCE_DATE_EPOCH in the environment takes the place of the entry's time. This defines the
# functions that read them, for the build, which calls them before and after project(), and for
# the scripts that cpack runs. The date is read here, not by dpkg-parsechangelog or `date -d`,
# which Debian or GNU alone have.

# _szemelyi_szamok_check_time(TIME WHAT): stops, saying that WHAT is out of range, unless the
# members of a zip hold TIME in every time zone: a local time from 1980 on, in 32 bits. lintian
# refuses a .deb's files of 1975 and before, and a zip would give such a member a time in 1980.
function(_szemelyi_szamok_check_time time what)
    if(time LESS 315576060 OR time GREATER 4294967295)
        message(FATAL_ERROR "${what} is not from 1980-01-01 12:01:00 to 2106-02-07 06:28:15 UTC, "
            "the times that a zip holds in every time zone")
    endif()
endfunction()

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
# +0100", at a time that _szemelyi_szamok_check_time takes; anything else stops with a message
# naming the file's line. A date of that form that names no real day (31 Feb, a wrong weekday)
# is dpkg's and rpmbuild's to refuse, and lintian's (debian-changelog-has-wrong-day-of-week).
function(szemelyi_szamok_parse_changelog file prefix)
    # One string: the list that file(STRINGS) gives joins a line that holds a '[' to the next.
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
    string(REGEX MATCHALL "\n" line_ends "${own}")
    list(LENGTH line_ends line)
    # The trailer's line, or the line after the entry's own.
    math(EXPR line "${line} + 2")
    if(end EQUAL -1 OR NOT own STREQUAL entry)
        message(FATAL_ERROR "${file}:1: the newest entry has no trailer line "
            "(\" -- Name <address>  date\") before line ${line}")
    endif()
    string(REGEX REPLACE "^[^\n]*\n(.*)$" "\\1" items "${entry}\n")
    set(${prefix}_ITEMS "${items}" PARENT_SCOPE)
    string(SUBSTRING "${text}" ${end} -1 text)
    if(NOT text MATCHES "^\n -- ([^<>\n]*<[^<>\n]*>)  ([^\n]*)")
        message(FATAL_ERROR "${file}:${line}: the trailer is not \" -- Name <address>  date\"")
    endif()
    set(${prefix}_AUTHOR "${CMAKE_MATCH_1}" PARENT_SCOPE)
    set(date "${CMAKE_MATCH_2}")
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(JOIN months "|" month)
    set(n "[0-9][0-9]")
    set(form "^(...), ([0-9]?[0-9]) (${month}) (${n}${n}) (${n}):(${n}):(${n}) ([+-]${n}${n})$")
    if(NOT date MATCHES "${form}")
        message(FATAL_ERROR "${file}:${line}: the date \"${date}\" is not of the form "
            "\"Tue, 05 Jan 2027 12:00:00 +0100\"")
    endif()
    set(${prefix}_DAY "${CMAKE_MATCH_1} ${CMAKE_MATCH_3} ${CMAKE_MATCH_2} ${CMAKE_MATCH_4}"
        PARENT_SCOPE)
    set(year ${CMAKE_MATCH_4})
    set(offset ${CMAKE_MATCH_8})
    # The days of the year before each month's first, in a year that is not a leap year; and
    # the leap days from 1970 on: the 29 Feb of each leap year up to the year before the
    # date's, or up to the date's own from March on.
    set(days_before 0 31 59 90 120 151 181 212 243 273 304 334)
    list(FIND months ${CMAKE_MATCH_3} month_index)
    list(GET days_before ${month_index} days)
    set(leap_year ${year})
    if(month_index LESS 2)
        math(EXPR leap_year "${year} - 1")
    endif()
    math(EXPR days "365 * (${year} - 1970) + ${days} + ${CMAKE_MATCH_2} - 1
        + (${leap_year} - 1968) / 4 - (${leap_year} - 1900) / 100 + (${leap_year} - 1600) / 400")
    math(EXPR local "86400 * ${days} + 3600 * ${CMAKE_MATCH_5} + 60 * ${CMAKE_MATCH_6}
        + ${CMAKE_MATCH_7}")
    math(EXPR time "${local} - ${offset} / 100 * 3600 - ${offset} % 100 * 60")
    _szemelyi_szamok_check_time(${time} "${file}:${line}: the time")
    set(${prefix}_TIME ${time} PARENT_SCOPE)
endfunction()

# szemelyi_szamok_release_time(TIME_VARIABLE DATE_VARIABLE ENTRY_TIME): the release time, in
# seconds since 1970 with no leading zero, and its date in UTC (YYYY-MM-DD): SOURCE_DATE_EPOCH
# where it is set, a whole number of seconds (anything else, "" too, stops), or else
# ENTRY_TIME; either in the range that _szemelyi_szamok_check_time takes.
function(szemelyi_szamok_release_time time_variable date_variable entry_time)
    set(time "$ENV{SOURCE_DATE_EPOCH}")
    set(what "SOURCE_DATE_EPOCH=${time}")
    if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
        set(time ${entry_time})
        set(what "the release time ${time}")
    elseif(NOT time MATCHES "^[0-9]+$")
        message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"${time}\", not a whole number of seconds")
    endif()
    _szemelyi_szamok_check_time(${time} "${what}")
    math(EXPR time "${time}")
    _szemelyi_szamok_utc(date ${time} "%Y-%m-%d")
    set(${time_variable} ${time} PARENT_SCOPE)
    set(${date_variable} "${date}" PARENT_SCOPE)
endfunction()
