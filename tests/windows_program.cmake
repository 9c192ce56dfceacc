# Checks that a built .exe is a 32-bit x86 console program that imports only
# DLLs that every Windows has, so it runs as it is on a bare machine.
# Run as: cmake -DOBJDUMP=... -DPROGRAM=... -P windows_program.cmake
cmake_minimum_required(VERSION 3.16)

set(system_dlls KERNEL32.dll msvcrt.dll)

execute_process(
    COMMAND "${OBJDUMP}" -p "${PROGRAM}"
    OUTPUT_VARIABLE headers
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()

if(NOT headers MATCHES "file format pei-i386")
    message(FATAL_ERROR "not a PE32 program for Intel 80386")
endif()
if(NOT headers MATCHES "Subsystem[ \t]+00000003[ \t]+\\(Windows CUI\\)")
    message(FATAL_ERROR "not a console program")
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
if(NOT imports)
    message(FATAL_ERROR "no imported DLLs found in the headers: cannot check them")
endif()
foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    if(NOT dll IN_LIST system_dlls)
        message(FATAL_ERROR "needs ${dll}, which a bare Windows lacks")
    endif()
    message(STATUS "imports ${dll}")
endforeach()
