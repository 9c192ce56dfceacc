# Checks of the Windows zip that the zip job makes.
#   cmake -DCHECK=... -DPACKAGE=FILE.zip -DFOLDER=name -DFILES=a,b,...
#         [settings] -P zip.cmake
# The zip holds one folder, FOLDER, with exactly FILES in it. The checks:
#   files      exactly those files
#   listing    its members, their modes and owners, are those that LISTING
#              (zip.files) lists
#   bytes      each file is the bytes that the build (BUILD, CONFIG)
#              installs with --strip, at the release's time RELEASE_TIME
#   stripped   the .exe has no symbol table (OBJDUMP)
#   exe        the .exe is a console program of the job's format, FORMAT,
#              that needs no DLL beyond Windows' own (windows_program.cmake)
#   runs       the .exe writes exactly the heading and the verdict under
#              EMULATOR (Wine), with Windows' line end
#   readme     README.txt and OLVASSEL.txt are plain text with CR LF line
#              ends, each title as long as its underline; they name the
#              program and quote what it prints, and each is, from its first
#              line to its last, what zip.README.txt (zip.OLVASSEL.txt) says,
#              with the version of CHANGELOG's first line
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

if(NOT EXISTS "${PACKAGE}")
    message(FATAL_ERROR "${PACKAGE} was not made: run the package step first (cpack -G ZIP)")
endif()
scratch_directory(directory)
extract("${PACKAGE}" "${directory}")
set(exe "${directory}/${FOLDER}/szemelyi_szamok.exe")
string(REPLACE "," ";" files "${FILES}")

# as_bytes(VARIABLE TEXT): TEXT's bytes in hexadecimal, each followed by a space.
function(as_bytes variable text)
    string(HEX "${text}" hex)
    string(REGEX REPLACE "(..)" "\\1 " hex "${hex}")
    set(${variable} "${hex}" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "files")
    list(TRANSFORM files PREPEND "${FOLDER}/")
    check_files("${directory}" ${files})

elseif(CHECK STREQUAL "listing")
    # In common.cmake's C.UTF-8: in C, libarchive cannot name a path outside ASCII.
    capture(listing COMMAND "${CMAKE_COMMAND}" -E tar tvf "${PACKAGE}")
    string(REGEX REPLACE "\n$" "" listing "${listing}")
    string(REPLACE "\n" ";" listing "${listing}")
    set(members "")
    foreach(line IN LISTS listing)
        # Mode, links, owner, group, size, the day, month and time or year, path.
        set(f "[^ ]+")
        if(NOT line MATCHES "^(${f}) +[0-9]+ +(${f}) +(${f}) +[0-9]+ +${f} +${f} +${f} (.+)$")
            message(FATAL_ERROR "cmake -E tar tvf gave a line that this check cannot read: ${line}")
        endif()
        set(path "${CMAKE_MATCH_4}")
        string(LENGTH "${FOLDER}/" length)
        string(SUBSTRING "${path}" 0 ${length} head)
        if(head STREQUAL "${FOLDER}/")
            string(SUBSTRING "${path}" ${length} -1 path)
            if(path STREQUAL "")
                set(path ./)
            endif()
        else()
            set(path "../${path}")
        endif()
        list(APPEND members "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}/${CMAKE_MATCH_3} ${path}")
    endforeach()
    check_listing("the members of ${PACKAGE}" members "${LISTING}")

elseif(CHECK STREQUAL "bytes")
    # strip writes SOURCE_DATE_EPOCH into the .exe's header, as it does when
    # cpack runs it with the release's time.
    if(NOT RELEASE_TIME MATCHES "^[0-9]+$")
        message(FATAL_ERROR "RELEASE_TIME is \"${RELEASE_TIME}\", not the release's time")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${RELEASE_TIME})
    scratch_directory(prefix .install)
    install_into("${prefix}" "${BUILD}" "${CONFIG}" --strip)
    check_files("${prefix}" ${files})
    check_bytes("${directory}/${FOLDER}" "${prefix}" ${files})

elseif(CHECK STREQUAL "stripped")
    capture(symbols COMMAND "${OBJDUMP}" --syms "${exe}")
    if(NOT symbols MATCHES "\nno symbols\n")
        message(FATAL_ERROR "the .exe in the zip has symbols:\n${symbols}")
    endif()

elseif(CHECK STREQUAL "exe")
    run(COMMAND "${CMAKE_COMMAND}" -DOBJDUMP=${OBJDUMP} -DPROGRAM=${exe}
                -DSTATIC_RUNTIME=${STATIC_RUNTIME} -DFORMAT=${FORMAT}
                -P "${CMAKE_CURRENT_LIST_DIR}/windows_program.cmake")

elseif(CHECK STREQUAL "runs")
    string(REPLACE "," ";" emulator "${EMULATOR}")
    if(NOT emulator)
        skip("Wine is not installed (Debian/Ubuntu: apt-get install wine wine32:i386)")
    endif()
    check_output("${windows_output}" ${emulator} "${exe}")

elseif(CHECK STREQUAL "readme")
    # What each readme quotes: the program's name, and what it prints, each
    # line indented by four spaces.
    string(REPLACE "\r\n" "\r\n    " quoted_output "${windows_output}")
    set(quoted_output "    ${quoted_output}\r\n")
    as_bytes(name "szemelyi_szamok.exe")
    as_bytes(quoted_output "${quoted_output}")

    foreach(readme IN ITEMS README.txt OLVASSEL.txt)
        # Byte by byte, in hexadecimal, since file(READ) would drop the CR of
        # each CR LF.
        file(READ "${directory}/${FOLDER}/${readme}" bytes HEX)
        string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
        if(NOT bytes MATCHES "0d 0a $")
            message(FATAL_ERROR "${readme} does not end in CR LF")
        endif()
        string(REPLACE "0d 0a " "" without_line_ends "${bytes}")
        if(without_line_ends MATCHES "(^| )0[ad] ")
            message(FATAL_ERROR "${readme} has a line end that is not CR LF")
        endif()
        if(without_line_ends MATCHES "(^| )([01][0-8b-f]|1.|[89a-f].|7f) ")
            message(FATAL_ERROR "${readme} is not plain ASCII text: it holds the byte "
                "${CMAKE_MATCH_2}")
        endif()
        foreach(quote IN ITEMS name quoted_output)
            if(NOT bytes MATCHES " ${${quote}}")
                message(FATAL_ERROR "${readme} lacks its ${quote}, the bytes ${${quote}}")
            endif()
        endforeach()
        # A line of '=' or '-' underlines the line above it, to its length.
        file(STRINGS "${directory}/${FOLDER}/${readme}" lines)
        set(above "")
        foreach(line IN LISTS lines)
            if(line MATCHES "^(=+|-+)$")
                string(LENGTH "${line}" underline_length)
                string(LENGTH "${above}" title_length)
                if(NOT underline_length EQUAL title_length)
                    message(FATAL_ERROR "${readme}: \"${above}\" has ${title_length} "
                        "characters, and its underline ${underline_length}")
                endif()
            endif()
            set(above "${line}")
        endforeach()
        # With LF for CR LF, which the checks above have checked.
        file(READ "${directory}/${FOLDER}/${readme}" text)
        string(REPLACE "\r\n" "\n" text "${text}")
        changelog_version(version "${CHANGELOG}")
        expected_file(expected "${CMAKE_CURRENT_LIST_DIR}/zip.${readme}" VERSION "${version}")
        check_text("${readme}" "${text}" "${expected}")
    endforeach()

else()
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
message(STATUS "${CHECK}: right")
