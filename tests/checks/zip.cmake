# Checks of the Windows zip that the zip job makes.
#   cmake -DCHECK=... -DPACKAGE=FILE.zip -DFOLDER=name -DFILES=a,b,...
#         [settings] -P zip.cmake
# The zip holds one folder, FOLDER, with exactly FILES in it. The checks:
#   files      exactly those files
#   stripped   the .exe has no symbol table (OBJDUMP)
#   exe        the .exe is a console program for FORMAT that needs no DLL
#              beyond Windows' own (windows_program.cmake)
#   runs       the .exe writes exactly the heading and the verdict under
#              EMULATOR (Wine), with Windows' line end
#   readme     README.txt is plain text with CR LF line ends that names
#              the program
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

if(NOT EXISTS "${PACKAGE}")
    message(FATAL_ERROR "${PACKAGE} was not made: run the package step first (cpack -G ZIP)")
endif()
scratch_directory(directory)
run(COMMAND "${CMAKE_COMMAND}" -E tar xf "${PACKAGE}" WORKING_DIRECTORY "${directory}")
set(exe "${directory}/${FOLDER}/szemelyi_szamok.exe")

if(CHECK STREQUAL "files")
    string(REPLACE "," ";" files "${FILES}")
    list(TRANSFORM files PREPEND "${FOLDER}/")
    check_files("${directory}" ${files})

elseif(CHECK STREQUAL "stripped")
    capture(symbols COMMAND "${OBJDUMP}" --syms "${exe}")
    if(NOT symbols MATCHES "\nno symbols\n")
        message(FATAL_ERROR "the .exe in the zip has symbols:\n${symbols}")
    endif()

elseif(CHECK STREQUAL "exe")
    run(COMMAND "${CMAKE_COMMAND}" -DOBJDUMP=${OBJDUMP} -DPROGRAM=${exe} -DFORMAT=${FORMAT}
                -DSTATIC_RUNTIME=${STATIC_RUNTIME}
                -P "${CMAKE_CURRENT_LIST_DIR}/windows_program.cmake")

elseif(CHECK STREQUAL "runs")
    string(REPLACE "," ";" emulator "${EMULATOR}")
    if(NOT emulator)
        skip("Wine is not installed (Debian/Ubuntu: apt-get install wine wine32:i386)")
    endif()
    check_output("${windows_output}" ${emulator} "${exe}")

elseif(CHECK STREQUAL "readme")
    # Byte by byte, in hexadecimal, since file(READ) would drop the CR of
    # each CR LF.
    file(READ "${directory}/${FOLDER}/README.txt" readme HEX)
    string(REGEX REPLACE "(..)" "\\1 " bytes "${readme}")
    if(NOT bytes MATCHES "0d 0a $")
        message(FATAL_ERROR "README.txt does not end in CR LF")
    endif()
    string(REPLACE "0d 0a " "" without_line_ends "${bytes}")
    if(without_line_ends MATCHES "(^| )0[ad] ")
        message(FATAL_ERROR "README.txt has a line end that is not CR LF")
    endif()
    if(without_line_ends MATCHES "(^| )([01][0-8b-f]|1.|[89a-f].|7f) ")
        message(FATAL_ERROR "README.txt is not plain ASCII text: it holds the byte ${CMAKE_MATCH_2}")
    endif()
    string(HEX "szemelyi_szamok.exe" name)
    string(REGEX REPLACE "(..)" "\\1 " name "${name}")
    if(NOT bytes MATCHES " ${name}")
        message(FATAL_ERROR "README.txt does not name szemelyi_szamok.exe")
    endif()

else()
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
message(STATUS "${CHECK}: right")
