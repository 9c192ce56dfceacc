# The checks of the manual pages, chosen by -DCHECK:
#   lint:     mandoc finds nothing to warn of in -DPAGE, but a date in the
#             future where the page's date is indeed later than the clock.
#   future-date: the lint check on copies of -DPAGE dated ahead of the
#             clock: it passes, and fails on any other finding, or where
#             mandoc's clock alone is behind the date.
#   text:     -DPAGE, as man renders it under the locale -DLOCALE, is -DEXPECTED
#             from its first line to its last, with the version of -DCHANGELOG's
#             first line and the release's date: that of -DBUILDERS_EPOCH, the
#             SOURCE_DATE_EPOCH of the configure, or else of the newest entry.
#   render:   man renders -DPAGE under the locale -DLOCALE with no warning.
#   release:  the pages -DPAGES (a list) carry in their .TH line the release's
#             date -DRELEASE_DATE and the version -DVERSION ("name version");
#             where dpkg-parsechangelog is installed and -DEPOCH_SET is off,
#             the date is also the UTC date of -DCHANGELOG's newest entry.
#   lookup:   installed from the build folder -DBUILD_DIR (configuration
#             -DCONFIG) into a prefix, man finds the Hungarian page under a
#             Hungarian locale, and the English one under any other; -DMANDIR
#             is the manual folder below the prefix.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

# require_locale(NAME): skips the check unless the locale NAME is installed,
# since man would quietly fall back to plain ASCII without it. A macro, as
# skip() is.
macro(require_locale name)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=${name} locale charmap
        OUTPUT_VARIABLE locale_charmap ERROR_VARIABLE locale_errors
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT locale_charmap STREQUAL "UTF-8" OR NOT locale_errors STREQUAL "")
        skip("the locale ${name} is not installed (Debian/Ubuntu: apt-get install locales-all)")
    endif()
endmacro()

if(CHECK STREQUAL "lint")
    require_program(MANDOC_COMMAND mandoc mandoc)
    execute_process(COMMAND "${MANDOC_COMMAND}" -T lint -W warning "${PAGE}"
        OUTPUT_VARIABLE findings ERROR_VARIABLE findings RESULT_VARIABLE status)
    # The release's date is later than the clock where the clock is behind the changelog or
    # SOURCE_DATE_EPOCH is ahead of it, and mandoc then warns of the page's date: that one
    # finding is right, where the date is indeed later than the clock's UTC date.
    file(STRINGS "${PAGE}" heading REGEX "^\\.TH " ENCODING UTF-8)
    string(REGEX MATCH "^\\.TH [^ ]+ [^ ]+ ([0-9-]+)" date "${heading}")
    set(date "${CMAKE_MATCH_1}")
    unset(ENV{SOURCE_DATE_EPOCH})
    string(TIMESTAMP today "%Y-%m-%d" UTC)
    set(future "^mandoc: [^\n]*: WARNING: date in the future, using it anyway: TH ${date}\n$")
    if(status EQUAL 2 AND date STRGREATER today AND findings MATCHES "${future}")
        message(STATUS "${findings}(the page's date is later than the clock's ${today})")
        set(status 0)
        set(findings "")
    endif()
    if(NOT status EQUAL 0 OR NOT findings STREQUAL "")
        message(FATAL_ERROR "mandoc -T lint (status ${status}) on ${PAGE}:\n${findings}")
    endif()

elseif(CHECK STREQUAL "future-date")
    require_program(MANDOC_COMMAND mandoc mandoc)
    require_program(FAKETIME_COMMAND faketime faketime)
    scratch_directory(scratch)
    file(READ "${PAGE}" text)
    # mandoc, with a clock of its own in 2000.
    set(behind "${scratch}/mandoc-behind")
    file(WRITE "${behind}"
        "#!/bin/sh\nexec '${FAKETIME_COMMAND}' 2000-01-01 '${MANDOC_COMMAND}' \"$@\"\n")
    file(CHMOD "${behind}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    # The date of the copy | a line added to it | mandoc | what the lint check says, or PASS.
    set(cases
        "2106-02-07||${MANDOC_COMMAND}|PASS"
        "2106-02-07|.B|${MANDOC_COMMAND}|WARNING: line scope broken: EOF breaks B"
        "2106-02-07|.XX|${MANDOC_COMMAND}|ERROR: skipping unknown macro: .XX"
        "2001-01-01||${behind}|WARNING: date in the future, using it anyway: TH 2001-01-01")
    foreach(case IN LISTS cases)
        string(REPLACE "|" ";" case "${case}")
        list(GET case 0 date)
        list(GET case 1 line)
        list(GET case 2 mandoc)
        list(GET case 3 expected)
        string(REGEX REPLACE "\n\\.TH ([^ ]+) ([^ ]+) [^ \n]+" "\n.TH \\1 \\2 ${date}" copy
            "${text}")
        file(WRITE "${scratch}/page.1" "${copy}${line}\n")
        execute_process(COMMAND "${CMAKE_COMMAND}" -DCHECK=lint "-DPAGE=${scratch}/page.1"
                                "-DMANDOC_COMMAND=${mandoc}" -P "${CMAKE_CURRENT_LIST_FILE}"
            OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
        if(expected STREQUAL "PASS" AND NOT status EQUAL 0 OR NOT expected STREQUAL "PASS"
                AND (status EQUAL 0 OR NOT said MATCHES "${expected}"))
            message(FATAL_ERROR "The lint check on a page dated ${date}, with \"${line}\" added "
                "and ${mandoc}, exited with ${status}, and not as ${expected}:\n${said}")
        endif()
    endforeach()

elseif(CHECK STREQUAL "text")
    require_program(MAN_COMMAND man man-db)
    if(NOT LOCALE STREQUAL "C.UTF-8")
        require_locale(${LOCALE})
    endif()
    capture(text COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=${LOCALE} MANWIDTH=80
        "${MAN_COMMAND}" -l "${PAGE}")
    changelog_version(version "${CHANGELOG}")
    set(time "${BUILDERS_EPOCH}")
    if(time STREQUAL "")
        changelog_time(time)
    endif()
    capture(date COMMAND date -u -d @${time} +%F)
    string(STRIP "${date}" date)
    expected_file(expected "${EXPECTED}" VERSION "${version}" DATE "${date}")
    # The footer's runs of spaces, which change with the version's and the date's lengths.
    foreach(variable IN ITEMS text expected)
        string(REGEX MATCH "[^\n]*\n$" footer "${${variable}}")
        string(REGEX REPLACE " +" " " squeezed "${footer}")
        string(REGEX REPLACE "[^\n]*\n$" "${squeezed}" ${variable} "${${variable}}")
    endforeach()
    check_text("${PAGE}, as man renders it," "${text}" "${expected}")

elseif(CHECK STREQUAL "render")
    require_program(MAN_COMMAND man man-db)
    if(NOT LOCALE STREQUAL "C.UTF-8")
        require_locale(${LOCALE})
    endif()
    # The width is fixed, so that the lines to fill are the same everywhere.
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=${LOCALE} MANWIDTH=80
                "${MAN_COMMAND}" --warnings -l "${PAGE}"
        OUTPUT_QUIET ERROR_VARIABLE warnings RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
        message(FATAL_ERROR "man --warnings (status ${status}) on ${PAGE} under ${LOCALE}:\n${warnings}")
    endif()

elseif(CHECK STREQUAL "release")
    list(LENGTH PAGES count)
    if(count LESS 2)
        message(FATAL_ERROR "PAGES names ${count} page, not the pages to compare")
    endif()
    # Where Debian's tools are, the date is read once more from the
    # changelog by them, in UTC, unless SOURCE_DATE_EPOCH took its place.
    if(CHANGELOG AND NOT EPOCH_SET)
        find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog)
        find_program(DATE_COMMAND date)
        if(DPKG_PARSECHANGELOG AND DATE_COMMAND)
            capture(written COMMAND "${DPKG_PARSECHANGELOG}" -l "${CHANGELOG}" -S Date)
            string(STRIP "${written}" written)
            capture(date COMMAND "${DATE_COMMAND}" -u -d "${written}" +%F)
            string(STRIP "${date}" date)
            if(NOT date STREQUAL RELEASE_DATE)
                message(FATAL_ERROR "the build's release date is ${RELEASE_DATE}, while "
                    "dpkg-parsechangelog reads ${written}, which is ${date} in UTC")
            endif()
        endif()
    endif()
    set(expected ".TH SZEMELYI_SZAMOK 1 ${RELEASE_DATE} \"${VERSION}\"")
    foreach(page IN LISTS PAGES)
        file(STRINGS "${page}" heading REGEX "^\\.TH " ENCODING UTF-8)
        # A title of the manual may follow the version.
        if(NOT heading STREQUAL expected AND NOT heading MATCHES "^${expected} \"[^\"]*\"$")
            message(FATAL_ERROR "${page} begins with\n  ${heading}\nnot with the release's\n  ${expected}")
        endif()
    endforeach()

elseif(CHECK STREQUAL "lookup")
    require_program(MAN_COMMAND man man-db)
    require_locale(hu_HU.UTF-8)
    scratch_directory(prefix)
    install_into("${prefix}" "${BUILD_DIR}" "${CONFIG}")
    # locale, the page that man should find in it, compressed
    set(cases
        hu_HU.UTF-8 "${prefix}/${MANDIR}/hu/man1/szemelyi_szamok.1"
        C.UTF-8 "${prefix}/${MANDIR}/man1/szemelyi_szamok.1"
        en_US.UTF-8 "${prefix}/${MANDIR}/man1/szemelyi_szamok.1")
    while(cases)
        list(POP_FRONT cases locale page)
        capture(found COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=${locale} "MANPATH=${prefix}/${MANDIR}"
            "${MAN_COMMAND}" -w szemelyi_szamok)
        if(NOT found STREQUAL "${page}.gz\n")
            message(FATAL_ERROR "Under ${locale}, man -w found\n  ${found}not\n  ${page}")
        endif()
    endwhile()

else()
    message(FATAL_ERROR "CHECK is lint, future-date, text, render, release or lookup, not "
        "\"${CHECK}\"")
endif()
