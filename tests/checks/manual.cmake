# The checks of the manual pages, chosen by -DCHECK:
#   lint:     mandoc finds nothing to warn of in -DPAGE.
#   text:     -DPAGE, as man renders it under the locale -DLOCALE, with no warning, is
#             -DEXPECTED from its first line to its last.
#   lookup:   installed from the build folder -DBUILD (configuration -DCONFIG) into a
#             prefix, man finds the Hungarian page under a Hungarian locale, and the English
#             one under any other; -DMANDIR is the manual folder below the prefix.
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

elseif(CHECK STREQUAL "text")
    require_program(MAN_COMMAND man man-db)
    if(NOT LOCALE STREQUAL "C.UTF-8")
        require_locale(${LOCALE})
    endif()
    # The width is fixed, so that the lines to fill are the same everywhere.
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=${LOCALE} MANWIDTH=80
        "${MAN_COMMAND}" --warnings -l "${PAGE}"
        OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
        message(FATAL_ERROR "man --warnings (status ${status}) on ${PAGE} under ${LOCALE}:\n"
            "${warnings}")
    endif()
    expected_file(expected "${EXPECTED}")
    # The footer's runs of spaces, which change with the version's length.
    foreach(variable IN ITEMS text expected)
        string(REGEX MATCH "[^\n]*\n$" footer "${${variable}}")
        string(REGEX REPLACE " +" " " squeezed "${footer}")
        string(REGEX REPLACE "[^\n]*\n$" "${squeezed}" ${variable} "${${variable}}")
    endforeach()
    check_text("${PAGE}, as man renders it," "${text}" "${expected}")

elseif(CHECK STREQUAL "lookup")
    require_program(MAN_COMMAND man man-db)
    require_locale(hu_HU.UTF-8)
    scratch_directory(prefix)
    install_into("${prefix}" "${BUILD}" "${CONFIG}")
    # locale, the page that man should find in it, compressed
    set(cases
        hu_HU.UTF-8 "${prefix}/${MANDIR}/hu/man1/szemelyi_szamok.1"
        C.UTF-8 "${prefix}/${MANDIR}/man1/szemelyi_szamok.1"
        en_US.UTF-8 "${prefix}/${MANDIR}/man1/szemelyi_szamok.1")
    while(cases)
        list(POP_FRONT cases locale page)
        capture(found COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=${locale}
            "MANPATH=${prefix}/${MANDIR}" "${MAN_COMMAND}" -w szemelyi_szamok)
        if(NOT found STREQUAL "${page}.gz\n")
            message(FATAL_ERROR "Under ${locale}, man -w found\n  ${found}not\n  ${page}")
        endif()
    endwhile()

else()
    message(FATAL_ERROR "CHECK is lint, text or lookup, not \"${CHECK}\"")
endif()
