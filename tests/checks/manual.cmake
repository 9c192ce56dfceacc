# The checks of the manual pages, chosen by -DCHECK:
#   lint:     mandoc finds nothing to warn of in -DPAGE.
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
    if(NOT status EQUAL 0 OR NOT findings STREQUAL "")
        message(FATAL_ERROR "mandoc -T lint (status ${status}) on ${PAGE}:\n${findings}")
    endif()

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
    # locale, the page that man should find in it
    set(cases
        hu_HU.UTF-8 "${prefix}/${MANDIR}/hu/man1/szemelyi_szamok.1"
        C.UTF-8 "${prefix}/${MANDIR}/man1/szemelyi_szamok.1"
        en_US.UTF-8 "${prefix}/${MANDIR}/man1/szemelyi_szamok.1")
    while(cases)
        list(POP_FRONT cases locale page)
        capture(found COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=${locale} "MANPATH=${prefix}/${MANDIR}"
            "${MAN_COMMAND}" -w szemelyi_szamok)
        # Compressed where the build found gzip.
        if(NOT found STREQUAL "${page}.gz\n" AND NOT found STREQUAL "${page}\n")
            message(FATAL_ERROR "Under ${locale}, man -w found\n  ${found}not\n  ${page}")
        endif()
    endwhile()

else()
    message(FATAL_ERROR "CHECK is lint, render, release or lookup, not \"${CHECK}\"")
endif()
