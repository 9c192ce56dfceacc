# Checks that a built .exe is a 32-bit x86 console program with ASLR and DEP that imports only
# the DLLs of Windows itself: its kernel and C runtime, msvcrt or the UCRT.
#   cmake -DOBJDUMP=... -DPROGRAM=... -P windows_program.cmake
include("${CMAKE_CURRENT_LIST_DIR}/common.cmake")

set(windows_dlls "kernel32\\.dll|msvcrt\\.dll|ucrtbase\\.dll|api-ms-win-crt-[a-z0-9-]+\\.dll")
set(allowed_dlls "^(${windows_dlls})$")

execute_process(
    COMMAND "${OBJDUMP}" -p -h "${PROGRAM}"
    OUTPUT_VARIABLE headers
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()

if(NOT headers MATCHES "file format ([^\n]+)\n")
    message(FATAL_ERROR "${OBJDUMP} names no file format for ${PROGRAM}")
elseif(NOT CMAKE_MATCH_1 STREQUAL "pei-i386")
    message(FATAL_ERROR "a program of the format ${CMAKE_MATCH_1}, not pei-i386")
endif()
if(NOT headers MATCHES "Subsystem[ \t]+00000003[ \t]+\\(Windows CUI\\)")
    message(FATAL_ERROR "not a console program")
endif()

# Address space layout randomization needs the relocations to move the program.
string(REGEX MATCH "DllCharacteristics[^\n]*\n([ \t]+[A-Z_]+\n)*" characteristics "${headers}")
foreach(flag IN ITEMS DYNAMIC_BASE NX_COMPAT)
    if(NOT characteristics MATCHES "[ \t]${flag}\n")
        message(FATAL_ERROR "DllCharacteristics lack ${flag}")
    endif()
endforeach()
if(NOT headers MATCHES "\n +[0-9]+ \\.reloc ")
    message(FATAL_ERROR "no .reloc section, so Windows cannot move the program")
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
if(NOT imports)
    message(FATAL_ERROR "no imported DLLs found in the headers: cannot check them")
endif()
foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(TOLOWER "${dll}" lower_case_dll)
    if(NOT lower_case_dll MATCHES "${allowed_dlls}")
        message(FATAL_ERROR "needs ${dll}, which this build should not need")
    endif()
    message(STATUS "imports ${dll}")
endforeach()
message(STATUS "a pei-i386 console program with DYNAMIC_BASE and NX_COMPAT")
