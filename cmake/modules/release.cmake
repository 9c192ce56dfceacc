# A release's data is written once, in the newest entry of the Debian-format
# changelog: its version, which must be the project's, and its date, which
# the manual page shows and which every package takes as its time stamp.
# Sets SZEMELYI_SZAMOK_RELEASE_DATE (YYYY-MM-DD, as written in the entry) and
# SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH (the entry's time in seconds since 1970,
# or the SOURCE_DATE_EPOCH of the environment, which takes its place).

file(STRINGS "${PROJECT_SOURCE_DIR}/changelog" changelog_lines)

# The first line names the newest version: "package (version) distribution; ...".
list(GET changelog_lines 0 heading)
if(NOT heading MATCHES "^${PROJECT_NAME} \\(([^)]+)\\) ")
    message(FATAL_ERROR "changelog: the first line is not \"${PROJECT_NAME} (version) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "The changelog's newest entry is version ${CMAKE_MATCH_1}, while "
        "project() says ${PROJECT_VERSION}: a release changes both.")
endif()

# Its first trailer line holds the date in RFC 5322 form: " -- Name <address>  Tue, 22 Dec 2026 12:00:00 +0000".
set(trailer_pattern
    "^ -- .*>  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
set(trailer "")
foreach(line IN LISTS changelog_lines)
    if(line MATCHES "^ -- ")
        set(trailer "${line}")
        break()
    endif()
endforeach()
if(NOT trailer MATCHES "${trailer_pattern}")
    message(FATAL_ERROR "changelog: the newest entry's trailer \"${trailer}\" has no date of the "
        "form \"Tue, 22 Dec 2026 12:00:00 +0000\"")
endif()
set(day ${CMAKE_MATCH_1})
set(month_name ${CMAKE_MATCH_2})
set(year ${CMAKE_MATCH_3})
math(EXPR seconds_of_day "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
math(EXPR utc_offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")

set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND month_names "${month_name}" month)
if(month EQUAL -1)
    message(FATAL_ERROR "changelog: \"${month_name}\" is not a month")
endif()
math(EXPR month "${month} + 1")

# Days since 1970-01-01 of a Gregorian date, counted from March so that the
# leap day comes last (H. Hinnant's days_from_civil).
if(month LESS_EQUAL 2)
    math(EXPR march_year "${year} - 1")
    math(EXPR march_month "${month} + 9")
else()
    set(march_year ${year})
    math(EXPR march_month "${month} - 3")
endif()
math(EXPR era "${march_year} / 400")
math(EXPR year_of_era "${march_year} - ${era} * 400")
math(EXPR day_of_year "(153 * ${march_month} + 2) / 5 + ${day} - 1")
math(EXPR day_of_era
    "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")

if(day LESS 10)
    set(day "0${day}")
endif()
if(month LESS 10)
    set(month "0${month}")
endif()
set(SZEMELYI_SZAMOK_RELEASE_DATE "${year}-${month}-${day}")

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
    math(EXPR SZEMELYI_SZAMOK_SOURCE_DATE_EPOCH
        "${days} * 86400 + ${seconds_of_day} - (${utc_offset})")
endif()
