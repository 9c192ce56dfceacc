# Checks what the runner of Windows programs, EMULATOR (scripts/run-under-wine.sh
# and its prefix), says of a program's start. It builds, with the cross compiler
# COMPILER, a DLL and a program that imports it, and runs the program:
#   starts       beside the DLL: the program's own output, and not a byte of
#                Wine's on standard error
#   lacking-dll  without the DLL: a failure, and standard error names the DLL
#   home         in a prefix of the check's own, booted anew by a new Wine server: the
#                runner writes nothing into the home folder
#   cmake -DCHECK=... -DCOMPILER=... -DEMULATOR=a,b,... -P wine.cmake
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

string(REPLACE "," ";" emulator "${EMULATOR}")
if(NOT emulator)
    skip("Wine is not installed (Debian/Ubuntu: apt-get install wine wine32:i386)")
endif()

scratch_directory(directory)
if(CHECK STREQUAL "home")
    # The runner, with a prefix and a home folder of the check's own; the program runs once to
    # make the prefix, and once more after its server was stopped, which a new one boots.
    list(GET emulator 0 runner)
    set(ENV{HOME} "${directory}/home")
    set(ENV{WINEPREFIX} "${directory}/prefix")
    file(MAKE_DIRECTORY "$ENV{HOME}")
    file(WRITE "${directory}/program.cpp" "int main() { return 0; }\n")
    run(COMMAND "${COMPILER}" -static -o program.exe program.cpp WORKING_DIRECTORY "${directory}")
    foreach(run IN ITEMS first second)
        run(COMMAND "${runner}" "$ENV{WINEPREFIX}" "${directory}/program.exe")
        run(COMMAND wineserver -k)
        run(COMMAND wineserver -w)
    endforeach()
    file(GLOB_RECURSE folders LIST_DIRECTORIES true "$ENV{HOME}/*")
    if(folders)
        string(REPLACE ";" "\n  " folders "${folders}")
        message(FATAL_ERROR "Wine wrote into the home folder:\n  ${folders}")
    endif()
    message(STATUS "nothing in the home folder")
    file(REMOVE_RECURSE "$ENV{WINEPREFIX}")
    return()
endif()
set(dll szemelyi_szamok_probe.dll)
# A DLL that MinGW builds exports its functions, and a program linked with
# it imports them, with no marks in the code.
file(WRITE "${directory}/dll.cpp" "extern \"C\" int szemelyi_szamok_probe() { return 42; }\n")
file(WRITE "${directory}/program.cpp" "#include <cstdio>\n"
    "extern \"C\" int szemelyi_szamok_probe();\n"
    "int main() { std::printf(\"%d\\n\", szemelyi_szamok_probe()); return 0; }\n")
# Linked with -static, each needs no DLL but Windows' own and the probe's.
file(MAKE_DIRECTORY "${directory}/starts" "${directory}/lacking-dll")
run(COMMAND "${COMPILER}" -shared -static -o starts/${dll} dll.cpp
    WORKING_DIRECTORY "${directory}")
run(COMMAND "${COMPILER}" -static -o starts/program.exe program.cpp starts/${dll}
    WORKING_DIRECTORY "${directory}")
file(COPY "${directory}/starts/program.exe" DESTINATION "${directory}/lacking-dll")

# Wine's debug messages are never translated; the C locale keeps it so.
set(program "${directory}/${CHECK}/program.exe")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C ${emulator} "${program}"
    OUTPUT_FILE "${directory}/output" ERROR_VARIABLE error RESULT_VARIABLE status)
# In hexadecimal, since file(READ) would drop the CR of the line end.
file(READ "${directory}/output" output HEX)

if(CHECK STREQUAL "starts")
    string(HEX "42\r\n" expected)
    if(NOT status STREQUAL "0" OR NOT output STREQUAL expected)
        message(FATAL_ERROR "the program beside its DLL gave the status ${status} and wrote "
            "the bytes ${output}, not 0 and ${expected}; on standard error:\n${error}")
    endif()
    if(NOT error STREQUAL "")
        message(FATAL_ERROR "a program that starts got this of Wine's on standard error:\n"
            "${error}")
    endif()

elseif(CHECK STREQUAL "lacking-dll")
    string(REPLACE "." "\\." dll_pattern "${dll}")
    if(status STREQUAL "0" OR NOT output STREQUAL ""
            OR NOT error MATCHES "Library ${dll_pattern} [^\n]*not found")
        message(FATAL_ERROR "the program without its DLL gave the status ${status}, wrote the "
            "bytes \"${output}\", and on standard error, which should name ${dll}:\n${error}")
    endif()

else()
    message(FATAL_ERROR "CHECK is starts, lacking-dll or home, not \"${CHECK}\"")
endif()
message(STATUS "${CHECK}: the status ${status}, and on standard error:\n${error}")
