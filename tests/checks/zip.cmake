# Checks of the Windows zip that the windows job makes.
#   cmake -DCHECK=... -DPACKAGE=FILE.zip -DFOLDER=name [settings] -P zip.cmake
# The zip holds one folder, FOLDER. The checks:
#   listing    its members, their modes and owners, are those that zip.files lists, each
#              dated by the release's time (release_time in common.cmake)
#   bytes      each file is the bytes that the build (BUILD, CONFIG)
#              installs with --strip
#   stripped   the .exe has no symbol table (OBJDUMP)
#   exe        the .exe is a 32-bit console program that needs no DLL beyond
#              Windows' own (windows_program.cmake)
#   runs       the .exe writes exactly the heading and the verdict under
#              EMULATOR (Wine), with Windows' line end
#   readme     README.txt and OLVASSEL.txt are, byte for byte, what zip.README.txt and
#              zip.OLVASSEL.txt say, with CR LF for each line end
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

if(NOT EXISTS "${PACKAGE}")
    message(FATAL_ERROR "${PACKAGE} was not made: run the package step first (cpack -G ZIP)")
endif()
# A zip holds local times: read in UTC, its members are dated by the release.
set(ENV{TZ} UTC)
scratch_directory(directory)
extract("${PACKAGE}" "${directory}")
set(exe "${directory}/${FOLDER}/szemelyi_szamok.exe")
installed_files(files windows)

if(CHECK STREQUAL "listing")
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
    check_listing("the members of ${PACKAGE}" members "${CMAKE_CURRENT_LIST_DIR}/zip.files")
    release_time(time)
    check_dated(dated "${directory}/${FOLDER}" ${time})

elseif(CHECK STREQUAL "bytes")
    # strip writes SOURCE_DATE_EPOCH into the .exe's header, as it does when cpack runs it.
    release_time(time)
    set(ENV{SOURCE_DATE_EPOCH} ${time})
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
        -P "${CMAKE_CURRENT_LIST_DIR}/windows_program.cmake")

elseif(CHECK STREQUAL "runs")
    string(REPLACE "," ";" emulator "${EMULATOR}")
    if(NOT emulator)
        skip("Wine is not installed (Debian/Ubuntu: apt-get install wine wine32:i386)")
    endif()
    check_output("${windows_output}" ${emulator} "${exe}")

elseif(CHECK STREQUAL "readme")
    # Byte by byte, in hexadecimal, since file(READ) would drop the CR of each CR LF.
    foreach(readme IN ITEMS README.txt OLVASSEL.txt)
        expected_file(expected "${CMAKE_CURRENT_LIST_DIR}/zip.${readme}")
        string(REPLACE "\n" "\r\n" expected "${expected}")
        string(HEX "${expected}" expected)
        file(READ "${directory}/${FOLDER}/${readme}" got HEX)
        if(NOT got STREQUAL expected)
            file(READ "${directory}/${FOLDER}/${readme}" text)
            message(FATAL_ERROR "${readme} is the bytes\n${got}\nnot, as zip.${readme} has "
                "them,\n${expected}\nIt says:\n${text}")
        endif()
    endforeach()

else()
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
message(STATUS "${CHECK}: right")
